// The peer: the frame's job done by Mesa's software OpenGL through OSMesa, on llvmpipe with one
// thread (LP_NUM_THREADS=0), as ours runs on one. The capacity torus at 320x200, turned by the
// same whole-degree turns one frame each, its front faces filled flat in the colours of the
// program's ramp from the same light, the nearest showing. GL does it its own way: the vertices
// and face normals stay in a buffer, the turn and the projection are a vertex shader's, the
// depth order is a depth buffer's, and each frame ends when glFinish has the picture in memory.
// Before timing, the peer's first picture is compared with ours, so that the figure is that of
// the same picture.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/scene.h"
#include "mesh/drawing.h"
#include "pc/vga.h"
#include "shell/animation.h"
#include "shell/light.h"

namespace {

// Our projection: screen x = 160 + 512 x / (1024 - z), screen y = 100 + 512 y / (1024 - z), with
// y down the screen; as clip coordinates over w = 1024 - z. Depth falls as z comes nearer.
constexpr const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat3 turn;
uniform vec3 light;
uniform vec3 ramp[64];
flat out vec3 shade;
void main() {
  vec3 p = turn * position;
  gl_Position = vec4(p.x * (512.0 / 160.0), -p.y * (512.0 / 100.0), -p.z, 1024.0 - p.z);
  int level = int((dot(turn * normal, light) + 1.0) * 63.0 / 2.0);
  shade = ramp[clamp(level, 0, 63)];
}
)";

constexpr const char* FragmentShader = R"(#version 330 core
flat in vec3 shade;
out vec4 color;
void main() { color = vec4(shade, 1.0); }
)";

// Of the pixels either picture draws, at least this share must have the same colour in both
// (0.88 on this torus): the two differ along edges (other rasterisation rules, and our vertices
// rounded to whole pixels), where a shade lies on a rounding boundary (single precision) and
// where the depth buffer and the painter's order disagree. A mirrored, upside-down, unlit or
// wrongly culled picture shares far less.
constexpr double MinSamePixels = 0.8;
// The pictures are compared after this many turns, where the torus lies tilted.
constexpr int16_t TurnsBeforeComparing = 40;

struct Peer {
  OSMesaContext context = nullptr;
  std::vector<uint8_t> picture = std::vector<uint8_t>(SurfaceSize * 4);  // RGBA, top row first
  GLsizei vertexCount = 0;
  GLint turnUniform = -1;
  std::string renderer;
  std::string error;
};

GLuint CompileShader(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
  }
  return shader;
}

// The torus as GL takes it: three vertices a face, each with the face's normal, in face order.
void LoadMesh(const MeshObject& mesh, Peer& peer) {
  std::vector<GLfloat> data;
  for (int k = 1; k <= mesh.faceCount; ++k) {
    const FaceRec& face = mesh.faces[k];
    for (int i = 1; i <= 3; ++i) {
      const Point3D& vertex = mesh.vertices[face.idx[i]];
      for (const double value :
           {vertex.x, vertex.y, vertex.z, face.normal.x, face.normal.y, face.normal.z}) {
        data.push_back(static_cast<GLfloat>(value));
      }
    }
  }
  peer.vertexCount = 3 * mesh.faceCount;
  GLuint array = 0;
  GLuint buffer = 0;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(GLfloat)), data.data(),
               GL_STATIC_DRAW);
  constexpr GLsizei Stride = 6 * sizeof(GLfloat);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, Stride, nullptr);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, Stride,
                        reinterpret_cast<const void*>(3 * sizeof(GLfloat)));
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
}

// The light and the current ramp as the DAC shows them.
void SetShading(GLuint program) {
  glUniform3f(glGetUniformLocation(program, "light"), static_cast<GLfloat>(Light.x),
              static_cast<GLfloat>(Light.y), static_cast<GLfloat>(Light.z));
  GLfloat ramp[RampLength * 3];
  for (int i = 0; i < RampLength * 3; ++i) {
    ramp[i] = PcDacLevelTo8Bit(Palette[BaseColor * 3 + i]) / 255.0F;
  }
  glUniform3fv(glGetUniformLocation(program, "ramp"), RampLength, ramp);
}

void StartGl(const MeshObject& mesh, Peer& peer) {
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);  // nothing written to the user's cache
  // Pairs of name and value.
  // clang-format off
  const int attributes[] = {OSMESA_FORMAT, OSMESA_RGBA,
                            OSMESA_DEPTH_BITS, 24,
                            OSMESA_PROFILE, OSMESA_CORE_PROFILE,
                            OSMESA_CONTEXT_MAJOR_VERSION, 3,
                            OSMESA_CONTEXT_MINOR_VERSION, 3,
                            0};
  // clang-format on
  peer.context = OSMesaCreateContextAttribs(attributes, nullptr);
  if (peer.context == nullptr || !OSMesaMakeCurrent(peer.context, peer.picture.data(),
                                                    GL_UNSIGNED_BYTE, ScreenWidth, ScreenHeight)) {
    peer.error = "OSMesa gives no OpenGL 3.3 context";
    return;
  }
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  peer.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (peer.renderer.find("llvmpipe") == std::string::npos) {
    peer.error = "OSMesa renders with " + peer.renderer + ", not llvmpipe";
    return;
  }

  const GLuint program = glCreateProgram();
  glAttachShader(program, CompileShader(GL_VERTEX_SHADER, VertexShader, peer.error));
  glAttachShader(program, CompileShader(GL_FRAGMENT_SHADER, FragmentShader, peer.error));
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE && peer.error.empty()) peer.error = "the shaders do not link";
  glUseProgram(program);
  peer.turnUniform = glGetUniformLocation(program, "turn");
  SetShading(program);
  LoadMesh(mesh, peer);

  glViewport(0, 0, ScreenWidth, ScreenHeight);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The rows are stored top first, as on our screen (OSMESA_Y_UP 0), by turning GL's picture
  // upside down, so front faces run clockwise in GL's view too.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glClearColor(0, 0, 0, 1);
}

// The accumulated turn as a matrix: its columns are where the three axes have been turned to,
// each by X, then Y, then Z, from the angle tables, as the mesh's points are.
struct Turn {
  double column[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

void TurnPlane(double (&v)[3], int a, int b, int16_t angle) {
  if (angle == 0) return;
  const int index = angle < 0 ? angle + AngleCount : angle;
  const double s = SinTable[index];
  const double c = CosTable[index];
  const double oldA = v[a];
  const double oldB = v[b];
  v[a] = oldA * c - oldB * s;
  v[b] = oldA * s + oldB * c;
}

void TurnBy(Turn& turn, const FrameTurn& by) {
  for (double(&v)[3] : turn.column) {
    TurnPlane(v, 1, 2, by.x);
    TurnPlane(v, 0, 2, by.y);
    TurnPlane(v, 0, 1, by.z);
  }
}

void DrawPeerFrame(const Peer& peer, const Turn& turn) {
  GLfloat matrix[9];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) matrix[c * 3 + r] = static_cast<GLfloat>(turn.column[c][r]);
  }
  glUniformMatrix3fv(peer.turnUniform, 1, GL_FALSE, matrix);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, peer.vertexCount);
  glFinish();
}

// The share of the pixels drawn by either picture that have the same colour in both.
double SamePixels(const Peer& peer, const uint8_t* ours) {
  int drawn = 0;
  int same = 0;
  for (int i = 0; i < SurfaceSize; ++i) {
    const uint8_t* theirs = &peer.picture[static_cast<size_t>(i) * 4];
    const PcRgb colour = PcDacRgb(Palette, ours[i]);
    const bool theyDraw = theirs[0] != 0 || theirs[1] != 0 || theirs[2] != 0;
    if (ours[i] == 0 && !theyDraw) continue;
    ++drawn;
    if (theirs[0] == colour.red && theirs[1] == colour.green && theirs[2] == colour.blue) ++same;
  }
  return drawn == 0 ? 0 : static_cast<double>(same) / drawn;
}

Peer& StartedPeer() {
  static Peer peer;
  if (peer.context == nullptr && peer.error.empty()) StartGl(*Mesh, peer);
  return peer;
}

void PeerFrame(benchmark::State& state) {
  Scene& scene = PrepareScene(CapacityTorus);
  Peer& peer = StartedPeer();
  if (!peer.error.empty()) {
    state.SkipWithError(peer.error.c_str());
    return;
  }
  Turn turn;
  int16_t frameIndex = 0;
  for (; frameIndex < TurnsBeforeComparing; ++frameIndex) {
    TurnBy(turn, FrameRotation(frameIndex));
    TurnAfterFrame(*Mesh, scene.frameIndex);
  }
  DrawPeerFrame(peer, turn);
  DrawShaded(*Mesh, scene.surface);
  const double same = SamePixels(peer, SurfacePointer(scene.surface));
  if (same < MinSamePixels) {
    state.SkipWithError("the peer's picture is not ours");
    return;
  }
  for (auto _ : state) {
    TurnBy(turn, FrameRotation(frameIndex));
    frameIndex = NextFrameIndex(frameIndex);
    DrawPeerFrame(peer, turn);
  }
  state.counters["same_pixels"] = same;
  state.SetLabel(peer.renderer);
}

}  // namespace

void RegisterPeerBenchmark() {
  benchmark::RegisterBenchmark(PeerName, PeerFrame);
}

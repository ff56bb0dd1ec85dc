// ascconv reading models that refer to other files: what lies outside the model's folder, or is
// not a regular file, is never opened, and the one line says which reference was refused.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/tools/converter.h"

namespace {

namespace fs = std::filesystem;

// A triangle whose positions glTF reads from `buffer`; with an image named `image` as its
// texture when one is given.
std::string TriangleGltf(const std::string& buffer, const std::string& image = "") {
  std::string gltf =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0})" +
      std::string(image.empty() ? "" : R"(,"material":0)") +
      R"(}]}],"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
      R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
      R"("buffers":[{"uri":")" +
      buffer + R"(","byteLength":36}])";
  if (!image.empty()) {
    gltf += R"(,"images":[{"uri":")" + image +
            R"("}],"textures":[{"source":0}],)"
            R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}])";
  }
  return gltf + "}";
}

std::string TriangleObj(const std::string& mtllib) {
  return "mtllib " + mtllib + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n";
}

std::string X3d(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><X3D version="3.3"><Scene>)" + body +
         R"(<Shape><IndexedFaceSet coordIndex="0 1 2 -1">)"
         R"(<Coordinate point="0 0 0 1 0 0 0 1 0"/></IndexedFaceSet></Shape></Scene></X3D>)";
}

std::string ColladaWithImage(const std::string& image) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)"
         R"(<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">)"
         R"(<library_images><image id="img"><init_from>)" +
         image +
         R"(</init_from></image></library_images><library_geometries><geometry id="g"><mesh>)"
         R"(<source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>)"
         R"(<technique_common><accessor source="#pa" count="3" stride="3"><param name="X")"
         R"( type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>)"
         R"(</accessor></technique_common></source><vertices id="v"><input)"
         R"( semantic="POSITION" source="#p"/></vertices><triangles count="1"><input)"
         R"( semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles></mesh>)"
         R"(</geometry></library_geometries><library_visual_scenes><visual_scene id="s">)"
         R"(<node id="n"><instance_geometry url="#g"/></node></visual_scene>)"
         R"(</library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>)";
}

// A triangle in ASCII FBX 7.4 whose material has a texture, its clip in `file`.
std::string FbxWithTexture(const std::string& file) {
  std::string fbx = R"(; FBX 7.4.0 project file
FBXHeaderExtension: {
 FBXHeaderVersion: 1003
 FBXVersion: 7400
}
Objects: {
 Geometry: 1000, "Geometry::triangle", "Mesh" {
  Vertices: *9 {
   a: 0,0,0,1,0,0,0,1,0
  }
  PolygonVertexIndex: *3 {
   a: 0,1,-3
  }
  LayerElementMaterial: 0 {
   MappingInformationType: "AllSame"
   ReferenceInformationType: "IndexToDirect"
   Materials: *1 {
    a: 0
   }
  }
  Layer: 0 {
   LayerElement: {
    Type: "LayerElementMaterial"
    TypedIndex: 0
   }
  }
 }
 Model: 2000, "Model::triangle", "Mesh" {
 }
 Material: 3000, "Material::paint", "" {
  ShadingModel: "phong"
 }
 Texture: 4000, "Texture::picture", "" {
  Type: "TextureVideoClip"
  FileName: "FILE"
  RelativeFilename: "FILE"
 }
 Video: 5000, "Video::clip", "Clip" {
  Type: "Clip"
  FileName: "FILE"
  RelativeFilename: "FILE"
 }
}
Connections: {
 C: "OO",2000,0
 C: "OO",1000,2000
 C: "OO",3000,2000
 C: "OP",4000,3000, "DiffuseColor"
 C: "OO",5000,4000
}
)";
  for (size_t at = 0; (at = fbx.find("FILE", at)) != std::string::npos; at += file.size()) {
    fbx.replace(at, 4, file);
  }
  return fbx;
}

// The names opened in one folder from now on, seen through inotify: what lies outside the
// model's folder is refused before it is opened, or never named to the reading at all.
class OpenedIn {
 public:
  explicit OpenedIn(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS) < 0) {
      close(fd_);
      fd_ = -1;
    }
    error_ = fd_ < 0 ? std::strerror(errno) : "";
  }
  ~OpenedIn() {
    if (fd_ >= 0) close(fd_);
  }
  OpenedIn(const OpenedIn&) = delete;
  OpenedIn& operator=(const OpenedIn&) = delete;

  // Why the folder cannot be watched; empty when it is.
  const std::string& Error() const { return error_; }

  // The names opened or read since the last call, each followed by a blank.
  std::string Names() {
    std::string names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        names += std::string(event.len > 0 ? buffer + at + sizeof event : ".") + " ";
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
    return names;
  }

 private:
  int fd_;
  std::string error_;
};

TEST(Confinement, ReadsNothingOutsideTheModelsFolder) {
  const ScratchDirectory scratch("ascconv-confined");
  const std::string top = scratch.Path(), folder = top + "/shared models", secret = top + "/secret";
  fs::create_directories(folder);
  fs::create_directories(secret);
  // 36 bytes: as a buffer they would be three vertices of a triangle.
  std::ofstream(secret + "/secret.bin") << "0123456789abcdefghijklmnopqrstuvwxyz";
  std::ofstream(secret + "/secret.mtl") << "newmtl a\nKd 1 0 0\n";
  std::ofstream(secret + "/inner.x3d") << X3d("");
  fs::create_symlink("../secret/secret.bin", folder + "/link.bin");
  fs::create_symlink("../secret/secret.mtl", folder + "/link.mtl");
  ASSERT_EQ(mkfifo((folder + "/pipe.bin").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder + "/pipe.mtl").c_str(), 0600), 0);
  // Opening it to read would wait for a writer: the run would time out.
  ASSERT_EQ(mkfifo((secret + "/pipe.png").c_str(), 0600), 0);
  struct Case {
    const char* model;
    std::string text;
    int exitCode;
    std::string says;  // what the last line says
  };
  const std::string refusal =
      ", not a regular file inside the model's folder: not read (--allow DIR lets it read "
      "another)\n";
  // A material library is not needed for the conversion: it is skipped, in one line.
  const std::string skipped =
      ", not a regular file inside the folder, but a material or picture, which the conversion "
      "does not use: skipped\n";
  const Case cases[] = {
      {"up.gltf", TriangleGltf("../secret/secret.bin"), 1, "../secret/secret.bin" + refusal},
      {"linked.gltf", TriangleGltf("link.bin"), 1, "link.bin" + refusal},
      {"fifo.gltf", TriangleGltf("pipe.bin"), 1, "pipe.bin" + refusal},
      {"scheme.gltf", TriangleGltf("file://" + secret + "/secret.bin"), 1,
       "file://" + secret + "/secret.bin" + refusal},
      {"up.obj", TriangleObj("../secret/secret.mtl"), 0, "../secret/secret.mtl" + skipped},
      {"linked.obj", TriangleObj("link.mtl"), 0, "link.mtl" + skipped},
      {"fifo.obj", TriangleObj("pipe.mtl"), 0, "pipe.mtl" + skipped},
      {"inline.x3d", X3d(R"(<Inline url="../secret/inner.x3d"/>)"), 1,
       "secret/inner.x3d" + refusal},
      // assimp looks for an absolute name inside the folder: the name is refused all the same,
      // be it a file, a device or in /proc.
      {"absolute.gltf", TriangleGltf(secret + "/secret.bin"), 1, secret + "/secret.bin" + refusal},
      {"device.gltf", TriangleGltf("/dev/zero"), 1, "refers to /dev/zero" + refusal},
      {"proc.gltf", TriangleGltf("/proc/self/environ"), 1,
       "refers to /proc/self/environ" + refusal},
      {"absolute.obj", TriangleObj(secret + "/secret.mtl"), 0, secret + "/secret.mtl" + skipped},
      // Pictures (FBX: textures and their clips) are named in the scene but never opened.
      {"image.gltf",
       TriangleGltf("data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPw"
                    "AAAAAAAAAAAAAAAAAAgD8AAAAA",
                    "../secret/secret.bin"),
       0, "1 object, 3 vertices, 1 face"},
      {"image.dae", ColladaWithImage("../secret/secret.bin"), 0, "1 object, 3 vertices, 1 face"},
      {"up.fbx", FbxWithTexture("../secret/pipe.png"), 0, "1 object, 3 vertices, 1 face"},
      {"absolute.fbx", FbxWithTexture(secret + "/pipe.png"), 0, "1 object, 3 vertices, 1 face"},
      {"linked.fbx", FbxWithTexture("link.bin"), 0, "1 object, 3 vertices, 1 face"},
      {"fifo.fbx", FbxWithTexture("pipe.bin"), 0, "1 object, 3 vertices, 1 face"},
  };
  OpenedIn opened(secret);
  ASSERT_EQ(opened.Error(), "") << "inotify cannot watch " << secret;
  for (const Case& c : cases) {
    const std::string model = folder + "/" + c.model, out = folder + "/out.asc";
    std::ofstream(model) << c.text;
    const RunResult run = Ascconv({model, out});
    EXPECT_FALSE(run.timedOut) << c.model;
    EXPECT_EQ(opened.Names(), "") << c.model << " opened these outside its folder";
    EXPECT_EQ(run.exitCode, c.exitCode) << c.model << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (c.exitCode == 0) {
      // The triangle of the file itself, not the secret's bytes.
      const LoadedMesh mesh = LoadAscFile(out);
      EXPECT_EQ(mesh.vertices,
                (std::vector<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}))
          << c.model;
    } else {
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      EXPECT_TRUE(run.err.starts_with("ascconv: " + model + ": ")) << run.err;
      EXPECT_FALSE(fs::exists(out)) << c.model;
    }
    fs::remove(out);
  }
}

// The triangle of TriangleGltf as its 36-byte buffer: (0,0,0), (1,0,0), (0,1,0) in floats.
std::string TriangleBuffer() {
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  return {reinterpret_cast<const char*>(corners), sizeof corners};
}

// A model given through a symbolic link is read beside its target; --allow widens the folder,
// and the refusal says it would.
TEST(Confinement, ReadsALinkedModelBesideItsTargetAndWhatAllowSays) {
  const ScratchDirectory scratch("ascconv-allowed");
  const std::string top = scratch.Path(), models = top + "/models", links = top + "/links",
                    buffers = top + "/buffers";
  for (const std::string& folder : {models, links, buffers}) fs::create_directories(folder);
  std::ofstream(models + "/ok.gltf") << TriangleGltf("ok.bin");
  std::ofstream(models + "/ok.bin", std::ios::binary) << TriangleBuffer();
  fs::create_symlink("../models/ok.gltf", links + "/ok.gltf");
  std::ofstream(models + "/apart.gltf") << TriangleGltf("../buffers/apart.bin");
  std::ofstream(buffers + "/apart.bin", std::ios::binary) << TriangleBuffer();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  const std::string out = top + "/out.asc";
  const Case cases[] = {
      {{links + "/ok.gltf", out}, 0, "1 object, 3 vertices, 1 face"},
      {{models + "/apart.gltf", out},
       1,
       "refers to " + models +
           "/../buffers/apart.bin, not a regular file inside the model's "
           "folder: not read (--allow DIR lets it read another)\n"},
      {{models + "/apart.gltf", out, "--allow", buffers}, 0, "1 object, 3 vertices, 1 face"},
      {{models + "/apart.gltf", out, "--allow", links},
       1,
       "not a regular file inside the folders it may read: not read"},
      {{models + "/apart.gltf", out, "--allow", top + "/nowhere"},
       2,
       "--allow takes a folder that is there, not '" + top + "/nowhere'"},
  };
  for (const Case& c : cases) {
    const RunResult run = Ascconv(c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << what << ": " << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(LoadAscFile(out).vertices,
                (std::vector<std::array<double, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}))
          << what;
    }
    fs::remove(out);
  }
}

}  // namespace

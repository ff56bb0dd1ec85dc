#include "shell/startup.h"

#include <cfloat>
#include <cmath>

#include "gfx13/display.h"
#include "math3d/math3d.h"
#include "mesh/asc_loader.h"
#include "pc/console.h"
#include "pc/exit.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "shell/animation.h"
#include "shell/scene.h"

namespace {

[[noreturn]] void WriteUsage(const EditionTexts& texts) {
  PcWriteLn();
  PcWriteLn("Visualizador de objetos en formato ASCII de 3D Studio");
  PcWriteLn(texts.capacity);
  PcWriteLn();
  PcWriteLn(texts.usage);
  PcWriteLn();
  PcExit(0);
}

[[noreturn]] void WriteFileError(const char* path) {
  PcWriteLn();
  PcWrite("No existe el archivo ");
  PcWriteHost(path);
  PcWriteLn();
  PcWriteLn();
  PcExit(1);
}

// The argument as typed, once it names an existing file.
const char* CheckArgument(const EditionTexts& texts) {
  if (PcParamCount() == 0) WriteUsage(texts);
  const char* path = PcParamStr(1);
  if (!PcFileExists(path)) WriteFileError(path);
  return path;
}

void WriteDialogue(const EditionTexts& texts) {
  PcClearScreen();
  PcWriteLn();
  PcWriteLn("Demostraci\xA2n de las rutinas b\xA0sicas de 3D.");
  PcWriteLn();
  PcWriteLn(texts.faceOrder[0]);
  PcWriteLn(texts.faceOrder[1]);
  PcWriteLn();
  PcWriteLn("Puedes utilizar las siguientes teclas:");
  PcWriteLn();
  PcWriteLn("  ENTER:    cambia el color del objeto tridimensional");
  PcWriteLn("  ESPACIO:  mueve la fuente de luz alrededor del eje Y");
  PcWriteLn("  ESC:      termina la demostraci\xA2n");
  PcWriteLn("  M:        dibuja la malla del objeto");
  PcWriteLn("  S:        dibuja el objeto con sombreado plano");
  PcWriteLn();
}

void WriteObjectCounts(const char* path) {
  PcWrite("El objeto cargado es: ");
  PcWriteHost(path);
  PcWriteLn();
  PcWrite("N\xA3mero de v\x82rtices: ");
  PcWriteInt(Mesh->vertexCount);
  PcWriteLn();
  PcWrite("N\xA3mero de caras:    ");
  PcWriteInt(Mesh->faceCount);
  PcWriteLn();
}

[[noreturn]] void RefuseObject() {
  PcWriteLn();
  PcWriteLn("El archivo no contiene ning\xA3n objeto que se pueda mostrar.");
  PcWriteLn();
  UnloadScene();
  PcExit(1);
}

// True when no two vertices differ, as in a mesh of one vertex or none. Centring can leave such a
// point a rounding error off the origin; fitted, it would still show nothing.
bool AllAtOnePoint(const MeshObject& mesh) {
  for (int i = 2; i <= mesh.vertexCount; ++i) {
    const Point3D& vertex = mesh.vertices[i];
    const Point3D& first = mesh.vertices[1];
    if (vertex.x != first.x || vertex.y != first.y || vertex.z != first.z) return false;
  }
  return true;
}

double LargestCoordinate(const MeshObject& mesh) {
  double largest = 0.0;
  for (int i = 1; i <= mesh.vertexCount; ++i) {
    const Point3D& vertex = mesh.vertices[i];
    largest = std::fmax(largest, std::fmax(std::fabs(vertex.x), std::fabs(vertex.y)));
    largest = std::fmax(largest, std::fabs(vertex.z));
  }
  return largest;
}

// Loads and prepares the mesh, or refuses it.
void LoadObject(const char* path) {
  if (!LoadScene(path)) {
    WriteObjectCounts(path);
    RefuseObject();
  }
}

}  // namespace

bool PrepareMesh(MeshObject& mesh) {
  CenterMesh(mesh);
  if (!IsDisplayable(mesh)) return false;
  FitMesh(mesh, FitRadius);
  RotateMesh(mesh, 180, 0, 0);
  return true;
}

bool LoadAndPrepareMesh(const char* path, MeshObject& mesh) {
  LoadAsc(path, mesh, false);
  return PrepareMesh(mesh);
}

bool IsDisplayable(const MeshObject& mesh) {
  // The farthest vertex is at least as far as its largest coordinate; beyond this margin the
  // scale FitRadius / distance cannot overflow.
  constexpr double SmallestExtent = 2 * (FitRadius / DBL_MAX);
  return !AllAtOnePoint(mesh) && LargestCoordinate(mesh) >= SmallestExtent;
}

void StartProgram(int argc, char** argv, const EditionTexts& texts) {
  StartModules(argc, argv);
  const char* path = CheckArgument(texts);
  WriteDialogue(texts);
  LoadObject(path);
  WriteObjectCounts(path);
  PcWriteLn();
  PcWriteLn("Presiona una tecla para empezar...");
  PcReadKey();
}

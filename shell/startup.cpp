/*
 * Takes the program from its command line to a mesh ready to animate, talking to the user on the
 * text screen. StartProgram starts the modules before any console or parameter call, then checks
 * the argument, prints the dialogue and loads the file. The failure paths end the program instead
 * of returning, so whatever follows them can rely on an existing file and a displayable Mesh.
 */
#include "shell/startup.h"

#include "pc/console.h"
#include "pc/exit.h"
#include "pc/files.h"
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
  // WriteUsage does not return, so parameter 1 is read only when there is one.
  if (PcParamCount() == 0) WriteUsage(texts);
  const char* path = PcParamStr(1);
  if (!PcFileExists(path)) WriteFileError(path);
  return path;
}

void WriteDialogue(const EditionTexts& texts) {
  PcClearScreen();
  PcWriteLn();
  // A hex escape runs on through every hex digit after it. The n and s here end it; a letter from
  // a to f would be swallowed, and the literal would have to be split.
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

// Loads and prepares the mesh, or refuses it.
void LoadObject(const char* path) {
  if (!LoadScene(path)) {
    // The counts come first because RefuseObject frees Mesh, which WriteObjectCounts reads; a
    // refused mesh is still allocated at this point.
    WriteObjectCounts(path);
    RefuseObject();
  }
}

}  // namespace

void StartProgram(int argc, char** argv, const EditionTexts& texts) {
  StartModules(argc, argv);
  const char* path = CheckArgument(texts);
  WriteDialogue(texts);
  LoadObject(path);
  WriteObjectCounts(path);
  PcWriteLn();
  PcWriteLn("Presiona una tecla para empezar...");
  // The key is discarded, so even Esc starts the demo here.
  PcReadKey();
}

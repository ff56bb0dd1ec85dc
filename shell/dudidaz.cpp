// dudidaz, the unsorted edition: shaded faces are painted in file order.
#include "shell/demo.h"
#include "shell/startup.h"

namespace {

constexpr EditionTexts Texts = {
    "Admite un n\xA3mero m\xA0ximo de 920 v\x82rtices y 920 caras",
    "Uso:   dudidaz <objeto.asc>",
    {"Esta versi\xA2n no incluye ordenamiento de caras, por lo tanto",
     "algunos objetos no se visualizar\xA0n bien al aplicar sombreado"},
};

}  // namespace

int main(int argc, char** argv) {
  StartProgram(argc, argv, Texts);
  RunDemoToTheEnd();
}

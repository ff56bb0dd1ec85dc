// polivista, the sorted edition: shaded faces are painted from the farthest to the nearest.
#include "shell/demo.h"
#include "shell/startup.h"

namespace {

constexpr EditionTexts Texts = {
    "Admite un n\xA3mero m\xA0ximo de 870 v\x82rtices y 870 caras",
    "Uso:   polivista <objeto.asc>",
    {"Ahora con ordenamiento de caras para visualizar correctamente", "cualquier objeto!"},
};

}  // namespace

int main(int argc, char** argv) {
  StartProgram(argc, argv, Texts);
  RunDemoToTheEnd();
}

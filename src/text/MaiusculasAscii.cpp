#include "text/Texto.h"

// Byte-wise on UTF-8: bytes of multi-byte characters are never in a to z, so accented letters
// such as ñ stay as they are.
std::string MaiusculasAscii(std::string_view texto) {
    std::string resultado(texto);
    for (char& c : resultado) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return resultado;
}

#include <array>
#include <utility>

#include "platform/codepage/Cp1252.h"
#include "text/Texto.h"

namespace {

// Pairs of Windows-1252 characters, in the order they are compared. No replacement is itself a
// source, so the order never changes the result; it is kept as the fold has always listed it.
constexpr std::array<std::pair<unsigned char, char>, 42> kDobras = {{
    {0xC1, 'A'}, {0xE1, 'a'}, {0xC2, 'A'}, {0xE2, 'a'}, {0xC3, 'A'}, {0xE3, 'a'}, {0xC0, 'A'},
    {0xE0, 'a'}, {0xC7, 'C'}, {0xE7, 'c'}, {0xC9, 'E'}, {0xE9, 'e'}, {0xCA, 'E'}, {0xEA, 'e'},
    {0xC8, 'E'}, {0xE8, 'e'}, {0xCD, 'I'}, {0xED, 'i'}, {0xCE, 'I'}, {0xEE, 'i'}, {0xCC, 'I'},
    {0xEC, 'i'}, {0xD3, 'O'}, {0xF3, 'o'}, {0xD4, 'O'}, {0xF4, 'o'}, {0xD5, 'O'}, {0xF5, 'o'},
    {0xD2, 'O'}, {0xF2, 'o'}, {0xDA, 'U'}, {0xFA, 'u'}, {0xDB, 'U'}, {0xFB, 'u'}, {0xD9, 'U'},
    {0xF9, 'u'}, {0xDC, 'U'}, {0xFC, 'u'}, {0x27, ' '}, {0x22, ' '}, {0xBA, '.'}, {0xAA, '.'},
}};

unsigned char Dobra(unsigned char Letra) {
    for (const auto& [origem, troca] : kDobras) {
        if (Letra == origem) return static_cast<unsigned char>(troca);
    }
    return Letra;
}

}  // namespace

// Each UTF-16 unit goes through Windows-1252 on its own, so a unit the code page cannot hold
// (a surrogate half included) becomes one "?" and the output keeps the input's unit count.
std::string Acentos(std::string_view Txt) {
    std::u16string Resultado;
    for (char16_t unidade : platform::codepage::Utf8ToUtf16(Txt)) {
        const auto Letra = static_cast<unsigned char>(platform::codepage::UnitToCp1252(unidade));
        Resultado += platform::codepage::Cp1252ToUnit(Dobra(Letra));
    }
    return platform::codepage::Utf16ToUtf8(Resultado);
}

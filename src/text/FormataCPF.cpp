#include <algorithm>
#include <utility>

#include "text/Texto.h"

// No count or check-digit test: whatever digits arrive get the three marks, so formatting an
// already formatted CPF changes nothing.
std::string FormataCPF(std::string_view Valor) {
    std::string Resultado;
    for (char c : Valor) {
        if (c >= '0' && c <= '9') Resultado += c;
    }
    // Positions count from 1; a text too short for a mark gets it appended.
    for (auto [posicao, marca] : {std::pair{4u, '.'}, std::pair{8u, '.'}, std::pair{12u, '-'}}) {
        Resultado.insert(std::min<size_t>(posicao - 1, Resultado.size()), 1, marca);
    }
    return Resultado;
}

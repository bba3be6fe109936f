#pragma once
// Text normalization applied to names and addresses before they reach the local ERP database,
// and the CPF (taxpayer number) form under which the local customer register stores it.

#include <string>
#include <string_view>

// Folds the accented letters of the fold table to plain letters, turns both ASCII quote
// characters into spaces and the ordinal indicators into full stops. Each UTF-16 code unit of
// `Txt` yields exactly one character: a unit that Windows-1252 cannot hold yields "?".
std::string Acentos(std::string_view Txt);

// Keeps the ASCII digits of `Valor` and inserts ".", "." and "-" at positions 4, 8 and 12
// (appending each when the text is shorter): "12345678901" gives "123.456.789-01".
std::string FormataCPF(std::string_view Valor);

// ASCII upper-casing: only a to z change; every other character is copied unchanged.
std::string MaiusculasAscii(std::string_view texto);

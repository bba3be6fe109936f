/*
 * Table-driven tests pin down the text helpers from text/Texto.h. Acentos folds a fixed set of
 * accented letters and quote marks, keeps other code-page characters, and turns the rest into '?'.
 * MaiusculasAscii upper-cases only ASCII letters. FormataCPF keeps ASCII digits and punctuates
 * them.
 */
#include <gtest/gtest.h>

#include "text/Texto.h"

TEST(TextoTest, AcentosFoldsByTheTable) {
    struct Case {
        const char* texto;
        const char* dobrado;
    };
    const Case cases[] = {
        {"", ""},
        {"Pão d'Água", "Pao d Agua"},
        {"Rua \"Sete\"", "Rua  Sete "},
        {"1º andar", "1. andar"},
        {"2ª", "2."},
        {"Lingüiça", "Linguica"},
        {"Piñón", "Piñon"},
        {"ÁáÂâÃãÀàÇçÉéÊêÈèÍíÎîÌìÓóÔôÕõÒòÚúÛûÙùÜü", "AaAaAaAaCcEeEeEeIiIiIiOoOoOoOoUuUuUuUu"},
        {"ÄäËëÏïÖöÿÑñÝýÅåÆæØø", "ÄäËëÏïÖöÿÑñÝýÅåÆæØø"},
        {"‘a’ “b” € \\ ` ´ ¨", "‘a’ “b” € \\ ` ´ ¨"},
        {"中", "?"},
        {"a😀b", "a??b"},
        {"Ā", "?"},  // not in the code page
    };
    // Streaming the input after the check makes each failing case report which text it came from.
    for (const Case& c : cases) EXPECT_EQ(Acentos(c.texto), c.dobrado) << c.texto;
}

TEST(TextoTest, FoldedAndUpperCasedNamesReachTheDatabaseInCapitals) {
    EXPECT_EQ(MaiusculasAscii(Acentos("Pão d'Água")), "PAO D AGUA");
    // ñ is not folded by Acentos, and MaiusculasAscii changes only a–z, so it stays lowercase
    // among capitals.
    EXPECT_EQ(MaiusculasAscii(Acentos("Piñón")), "PIñON");
    EXPECT_EQ(MaiusculasAscii("az AZ 09 äé{}"), "AZ AZ 09 äé{}");
}

TEST(TextoTest, FormataCPFPunctuatesWhateverDigitsItKeeps) {
    struct Case {
        const char* valor;
        const char* cpf;
    };
    const Case cases[] = {
        {"", "..-"},
        {"abc", "..-"},
        {"1", "1..-"},
        {"123", "123..-"},
        {"1234", "123.4.-"},
        {"123456", "123.456.-"},
        {"1234567", "123.456.7-"},
        {"123456789", "123.456.789-"},
        {"1234567890", "123.456.789-0"},
        {"12345678901", "123.456.789-01"},
        {"123456789012", "123.456.789-012"},
        {"12345678000195", "123.456.780-00195"},
        {"123.456.789-01", "123.456.789-01"},
        {" 123 456 789 01 ", "123.456.789-01"},
        {"CPF: 123/456\t789x01", "123.456.789-01"},
        {"１２３٤", "..-"},  // digits of other scripts are dropped
    };
    // Digits go 3, 3, 3 and then all the rest after the dash. For example, 12345678000195 gives
    // 123.456.780-00195, and input with no digits still gives "..-".
    for (const Case& c : cases) EXPECT_EQ(FormataCPF(c.valor), c.cpf) << c.valor;
}

// The invariant checks themselves, on small hand-made states: a sound state reads clean, and each
// kind of damage that faults leave behind is named. A checker that never complains would let the
// kill test and the soak pass on anything.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/Invariantes.h"
#include "support/Servers.h"

namespace {

using Tipos = std::set<std::string>;

Tipos TiposDe(const std::vector<std::string>& quebras) {
    Tipos tipos;
    for (const auto& q : quebras) tipos.insert(teste::TipoDeInvariante(q));
    return tipos;
}

struct Caso {
    const char* nome;
    std::vector<std::string> local, online;  // statements that damage the sound state
    Tipos esperado;
};

TEST(InvariantesTest, OrdersSoundStateIsCleanAndEachDamageIsNamed) {
    // Online order 7: items 1 and 2, the last one paying with 50 (50 - 30 - fee 5 = 15 change);
    // online order 8: item 3 alone, 12 with no fee.
    const Caso casos[] = {
        {"sound", {}, {}, {}},
        {"amounts within the tolerance",
         {"update items_atendimento set receber = 50.0000000001 where id_integracao = 1"},
         {},
         {}},
        {"an item missing",
         {"delete from items_atendimento where id_integracao = 3"},
         {},
         {"not stored"}},
        {"an item stored twice",
         {"insert into items_atendimento (id_integracao, cod, receber, troco) values (3, 101, 12, "
          "0)"},
         {},
         {"stored twice"}},
        {"an item left pending online",
         {},
         {"update items_atendimento set sincronizado = 'N' where codigo = 3"},
         {"not marked"}},
        {"a local item of no online item",
         {"insert into items_atendimento (id_integracao, cod, receber, troco) values (99, 102, 1, "
          "0)"},
         {},
         {"stray"}},
        {"an order under two numbers",
         {"update items_atendimento set cod = 102 where id_integracao = 2"},
         {},
         {"split"}},
        {"two orders under one number",
         {"update items_atendimento set cod = 100 where id_integracao = 3"},
         {},
         {"mixed"}},
        {"a row never settled",
         {"update items_atendimento set receber = null where id_integracao = 1"},
         {},
         {"unsettled"}},
        {"a row settled over part of its order",
         {"update items_atendimento set troco = 14 where id_integracao = 2"},
         {},
         {"settled wrong"}},
        // An item without an order code is an order of its own, under a number of its own.
        {"two items without an order code",
         {"insert into items_atendimento (id_integracao, cod, receber, troco) values "
          "(4, 103, 9, 0), (5, 104, 6, 0)"},
         {"insert into items_atendimento (codigo, cod, total, troco, taxaentrega, sincronizado) "
          "values (4, null, 9, 0, 0, 'S'), (5, null, 6, 0, 0, 'S')"},
         {}},
        // The change-for amount of the last item counts, not that of any item.
        {"the change-for amount on the first item",
         {},
         {"update items_atendimento set troco = if(codigo = 1, 50, 0) where cod = 7"},
         {"settled wrong"}},
    };
    teste::BancoTeste local{teste::ServidorLocal(), "local.sql"};
    teste::BancoTeste online{teste::ServidorOnline(), "online.sql"};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        local.Executa("delete from items_atendimento");
        online.Executa("delete from items_atendimento");
        online.Executa(
            "insert into items_atendimento (codigo, cod, total, troco, taxaentrega, sincronizado) "
            "values (1, 7, 10, 0, 2, 'S'), (2, 7, 20, 50, 5, 'S'), (3, 8, 12, null, null, 'S')");
        local.Executa(
            "insert into items_atendimento (id_integracao, cod, receber, troco) values "
            "(1, 100, 50, 15), (2, 100, 50, 15), (3, 101, 12, 0)");
        // An item of the ERP's own, not imported, takes no part.
        local.Executa("insert into items_atendimento (cod, receber) values (100, null)");
        for (const auto& sql : caso.local) local.Executa(sql);
        for (const auto& sql : caso.online) online.Executa(sql);
        const auto quebras = teste::InvariantesDePedidos(local, online);
        std::string todas;
        for (const auto& q : quebras) todas += q + "\n";
        EXPECT_EQ(TiposDe(quebras), caso.esperado) << todas;
    }
}

TEST(InvariantesTest, CustomersSoundStateIsCleanAndEachDamageIsNamed) {
    // Sign-ups 1 and 2 share a CPF and so one local customer (10), which holds the code of the
    // later one; sign-up 3 has customer 11.
    const Caso casos[] = {
        {"sound", {}, {}, {}},
        {"a sign-up left pending",
         {},
         {"update usuario set sincronizado = 'N' where codigo = 3"},
         {"sign-up not marked"}},
        {"a sign-up naming no customer",
         {},
         {"update usuario set cod = 99 where codigo = 3"},
         {"sign-up unlinked"}},
        {"a sign-up imported twice",
         {"insert into cliente (codigo, opcao, id_internet) values (12, 'CLIENTE', 3)"},
         {},
         {"customer twice"}},
        {"a sign-up linked to the wrong customer",
         {"update cliente set id_internet = null where codigo = 11",
          "insert into cliente (codigo, opcao, id_internet) values (12, 'CLIENTE', 3)"},
         {},
         {"customer link"}},
    };
    teste::BancoTeste local{teste::ServidorLocal(), "local.sql"};
    teste::BancoTeste online{teste::ServidorOnline(), "online.sql"};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        local.Executa("delete from cliente");
        online.Executa("delete from usuario");
        online.Executa(
            "insert into usuario (codigo, cpf, sincronizado, cod) values "
            "(1, '11122233344', 'S', 10), (2, '11122233344', 'S', 10), (3, '55566677788', 'S', "
            "11)");
        local.Executa(
            "insert into cliente (codigo, opcao, id_internet) values "
            "(10, 'CLIENTE', 2), (11, 'CLIENTE', 3), (20, 'FORNECEDOR', 3)");
        for (const auto& sql : caso.local) local.Executa(sql);
        for (const auto& sql : caso.online) online.Executa(sql);
        const auto quebras = teste::InvariantesDeClientes(local, online);
        std::string todas;
        for (const auto& q : quebras) todas += q + "\n";
        EXPECT_EQ(TiposDe(quebras), caso.esperado) << todas;
    }
}

}  // namespace

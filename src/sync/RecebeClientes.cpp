// The customer import: every pending online account is matched to a local customer by CPF or by
// the online code it already carries, refreshed or inserted, and then marked online with the
// local customer code, while the account still holds what was read, which is how the order
// import later finds the customer of an order. The accounts are read a page at a time; a page's
// customers are written one by one and then its accounts are marked in one statement. An
// account whose own data the service cannot read or the ERP refuses is set aside for the cycle,
// still pending online, and the import goes on with the next one.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Dados.h"
#include "database/Consultas.h"
#include "database/Convencoes.h"
#include "platform/Exception.h"
#include "platform/dataset/SqlText.h"
#include "platform/dataset/WriteInHalves.h"
#include "platform/sysutils/SysUtils.h"
#include "text/Texto.h"

using platform::dataset::DoubleQuotedStr;
using platform::dataset::QuotedStr;

namespace {

// What FormataCPF makes of a CPF without a single digit. Every such customer shares it, so it
// identifies nobody: those customers are found by their online code alone.
const std::string kCpfSemDigitos = "..-";

// The "where" condition that finds the local customer of an online account.
std::string CondicaoDoCliente(const std::string& cpf, int64_t idInternet) {
    if (cpf == kCpfSemDigitos) return "(id_internet = " + std::to_string(idInternet) + ")";
    return "((cpf = " + QuotedStr(cpf) + ") or (id_internet = " + std::to_string(idInternet) + "))";
}

// A sign-up's date, or nothing when the site stored one that does not exist (a zero month or
// day, 31 February: a server without strict dates keeps them). These dates only inform, so the
// customer goes in without it rather than being held back for ever.
std::optional<platform::TDateTime> DataLegivel(const platform::dataset::Field& campo) {
    try {
        return campo.AsDateTime();
    } catch (const std::exception& erro) {
        if (!platform::IsRowDataError(erro)) throw;
        return std::nullopt;
    }
}

}  // namespace

void TcadMonitorCozimar::RecebeClientes() {
    // Marks the accounts whose customers the page wrote, in one statement. Each is marked only
    // while it still holds what was read: one the site edited meanwhile stays pending and is
    // imported again next cycle, by the same link, and so is every account of a page whose
    // marks never arrive. The current row is the first account marked, or the one being marked
    // alone, which the phase's error line names.
    auto marca = [this](const std::vector<consultas::MarcaDeUsuario>& marcas) {
        auto vaiPara = [this](int64_t codigo) {
            qusuarioext.First();
            while (!qusuarioext.Eof() && qusuarioext.FieldByName("codigo").AsInteger() != codigo)
                qusuarioext.Next();
        };
        const auto agora = platform::Now();
        // A mark the online table refuses fails the whole statement: the marks go again in
        // halves, until the refused account is alone and is set aside.
        auto emLote = [&](std::size_t primeiro, std::size_t ultimo) {
            vaiPara(marcas[primeiro].codigo);
            const std::vector<consultas::MarcaDeUsuario> lote(marcas.begin() + primeiro,
                                                              marcas.begin() + ultimo);
            qaux.SetText(consultas::MarcaUsuarios(lote));
            qaux.ParamByName("ultima_atualizacao").SetDateTime(agora);
            qaux.ExecSQL();
            resumo.clientes += static_cast<int>(lote.size());
            return true;
        };
        auto so = [&](std::size_t i) {
            const consultas::MarcaDeUsuario& conta = marcas[i];
            vaiPara(conta.codigo);
            try {
                qaux.SetText(consultas::kMarcaUsuario);
                qaux.ParamByName("cod").SetInteger(conta.cod);
                qaux.ParamByName("ultima_atualizacao").SetDateTime(agora);
                qaux.ParamByName("codigo").SetInteger(conta.codigo);
                qaux.ParamByName("lido").SetString(conta.lido);
                qaux.ExecSQL();
                ++resumo.clientes;
            } catch (const std::exception& erro) {
                if (!platform::IsRowDataError(erro)) throw;
                Retem(convencoes::kClienteRetido + std::to_string(conta.codigo), erro.what());
            }
        };
        platform::dataset::WriteInHalves(0, marcas.size(), emLote, so, [&](std::size_t i) {
            return RetidoHaPouco(convencoes::kClienteRetido + std::to_string(marcas[i].codigo));
        });
    };

    std::optional<int64_t> depois;
    for (;;) {
        qusuarioext.Close();
        qusuarioext.SetText(consultas::PaginaUsuarioExt(depois, linhasPorPagina));
        qusuarioext.Open();
        std::size_t linhas = 0;
        std::vector<consultas::MarcaDeUsuario> marcas;
        for (qusuarioext.First(); !qusuarioext.Eof(); qusuarioext.Next()) {
            ++linhas;
            depois = qusuarioext.FieldByName("codigo").AsInteger();
            // A stop here leaves the page's stored customers unmarked: the next start finds
            // them by the same link and marks them.
            ProcessaMensagens();

            try {
                RecebeCliente();
                marcas.push_back({*depois, qauxi.FieldByName("codigo").AsInteger(),
                                  qusuarioext.FieldByName("usuario_lido").AsString()});
            } catch (const std::exception& erro) {
                // Only a failure of this account's own data is set aside: it would fail again
                // every cycle and hold back every account and order behind it. Whatever it had
                // written stays: the next cycle finds its customer by CPF or online code and
                // takes the update path. Anything else ends the phase as before, and the next
                // cycle tries again.
                if (!platform::IsRowDataError(erro)) throw;
                qusuarioext.Cancel();
                Retem(convencoes::kClienteRetido + qusuarioext.FieldByName("codigo").AsString(),
                      erro.what());
            }
        }
        marca(marcas);
        if (linhas < linhasPorPagina || FaseEsgotada()) break;
    }
    qusuarioext.Close();
}

void TcadMonitorCozimar::RecebeCliente() {
    _cpf = FormataCPF(qusuarioext.FieldByName("cpf").AsString());
    const int64_t codigo = qusuarioext.FieldByName("codigo").AsInteger();
    const std::string condicao = CondicaoDoCliente(_cpf, codigo);
    const std::string nome = MaiusculasAscii(Acentos(qusuarioext.FieldByName("nome").AsString()));
    const std::string telefone = qusuarioext.FieldByName("telefone").AsString();

    qauxi.Close();
    qauxi.SetText(consultas::kClienteDoCadastro + condicao);
    qauxi.Open();

    Gravalog("LOG CLIENTE: " + qusuarioext.FieldByName("codigo").AsString() +
             " CPF : " + qusuarioext.FieldByName("cpf").AsString() + " " +
             " cliente interno: " + qauxi.FieldByName("codigo").AsString());

    if (!qauxi.IsEmpty()) {
        // Every value goes through the escaping, so a quote or a backslash in a telephone,
        // name, token or e-mail reaches the column as it is and never changes the statement.
        std::string update = "update cliente set id_internet = " + std::to_string(codigo) + ",";
        update += " fone2 = " + DoubleQuotedStr(telefone) + ", ";
        update += " razao = " + DoubleQuotedStr(nome) + ", ";
        update += " cpf = " + QuotedStr(_cpf) + ",";
        update += " token = " + QuotedStr(qusuarioext.FieldByName("token").AsString()) + ", ";
        update += " email = " + QuotedStr(qusuarioext.FieldByName("email").AsString());
        update += " where codigo = " + std::to_string(qauxi.FieldByName("codigo").AsInteger());
        query1.Close();
        query1.SetText(update);
        query1.ExecSQL();
    } else {
        query1.Close();
        query1.SetText(consultas::kInsereCliente);
        query1.ParamByName("empresa").SetInteger(_empresa);
        query1.ParamByName("criador").SetInteger(_usuario);
        query1.ParamByName("usuario").SetInteger(_usuario);
        // A null sign-up date goes as day zero, a null birth date stays null, and a date
        // that does not exist goes as null.
        if (auto data = DataLegivel(qusuarioext.FieldByName("data")))
            query1.ParamByName("data").SetDate(*data);
        query1.ParamByName("id_internet").SetInteger(codigo);
        query1.ParamByName("razao").SetString(nome);
        query1.ParamByName("fantasia").SetString(nome);
        query1.ParamByName("cpf").SetString(_cpf);
        query1.ParamByName("email").SetString(qusuarioext.FieldByName("email").AsString());
        query1.ParamByName("token").SetString(qusuarioext.FieldByName("token").AsString());
        query1.ParamByName("fone1").SetString(telefone);
        query1.ParamByName("fone2").SetString(telefone);
        query1.ParamByName("fax").SetString(telefone);
        if (!qusuarioext.FieldByName("nascimento").IsNull()) {
            if (auto nascimento = DataLegivel(qusuarioext.FieldByName("nascimento")))
                query1.ParamByName("nascimento").SetDate(*nascimento);
        }
        query1.ExecSQL();

        qauxi.Close();
        qauxi.SetText(consultas::kClienteInserido + condicao);
        qauxi.Open();
    }
}

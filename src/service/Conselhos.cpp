// Index advice. Each statement declares the index that would let it reach its rows of a table
// without reading the whole table; the server's plan (EXPLAIN, which runs nothing) says whether
// it reads that table whole today. Advice is given only where that table is large, and never
// for columns an index already leads with, so advice once applied is not given again.

#include "service/Conselhos.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "database/Consultas.h"
#include "platform/CaseInsensitive.h"
#include "platform/dataset/Query.h"

namespace conselhos {
namespace {

using platform::dataset::Connection;
using platform::dataset::Query;

std::vector<std::string> Colunas(const char* lista) {
    std::istringstream in(lista);
    std::vector<std::string> colunas;
    for (std::string coluna; in >> coluna;) colunas.push_back(platform::AsciiLower(coluna));
    return colunas;
}

// The columns of every index of every table of the current database, in index order, by
// lower-case table name.
std::map<std::string, std::vector<std::vector<std::string>>> Indices(Connection& conexao) {
    Query q(conexao);
    q.SetText(
        "select lower(table_name), index_name, lower(column_name) from "
        "information_schema.statistics "
        "where table_schema = database() order by table_name, index_name, seq_in_index");
    q.Open();
    std::map<std::string, std::vector<std::vector<std::string>>> indices;
    std::string tabela, indice;
    for (; !q.Eof(); q.Next()) {
        const std::string t = q.FieldByIndex(0).AsString();
        const std::string i = q.FieldByIndex(1).AsString();
        if (t != tabela || i != indice) indices[t].emplace_back();
        indices[t].back().push_back(q.FieldByIndex(2).AsString());
        tabela = t;
        indice = i;
    }
    q.Close();
    return indices;
}

bool Lidera(const std::vector<std::string>& indice, const std::vector<std::string>& colunas) {
    return indice.size() >= colunas.size() &&
           std::equal(colunas.begin(), colunas.end(), indice.begin());
}

long long Conta(Connection& conexao, const std::string& tabela) {
    Query q(conexao);
    q.SetText("select count(*) from `" + tabela + "`");
    q.Open();
    long long n = q.FieldByIndex(0).AsInteger();
    q.Close();
    return n;
}

// The statement as the server would explain it: every parameter and the key the phase appends
// written as 0.
std::string Explicavel(const consultas::Declaracao& d) {
    static const std::regex parametro(R"(:[A-Za-z_][A-Za-z0-9_]*)");
    return "explain " + std::regex_replace(*d.texto, parametro, "0") + d.chave;
}

bool DoLado(const consultas::Declaracao& d, const char* tabela, consultas::Banco banco) {
    return std::any_of(d.tabelas.begin(), d.tabelas.end(), [&](const consultas::Tabela& t) {
        return t.banco == banco && platform::EqualsIgnoringCase(t.nome, tabela);
    });
}

}  // namespace

std::vector<Conselho> Aconselha(Connection& conexao, consultas::Banco banco) {
    const auto indices = Indices(conexao);
    std::map<std::string, long long> tamanhos;
    std::set<std::string> dados;  // one line per index
    std::vector<Conselho> conselhos;
    for (const consultas::Declaracao* d : consultas::Declaracoes()) {
        if (!d->texto || d->quando == consultas::Quando::Outro) continue;
        std::vector<const consultas::Indice*> candidatos;
        for (const auto& indice : d->indices) {
            if (DoLado(*d, indice.tabela, banco)) candidatos.push_back(&indice);
        }
        if (candidatos.empty()) continue;

        Query plano(conexao);
        plano.SetText(Explicavel(*d));
        plano.Open();
        for (; !plano.Eof(); plano.Next()) {
            const std::string tipo = plano.FieldByName("type").AsString();
            if (tipo != "ALL" && tipo != "index") continue;  // a read of the whole table
            const std::string apelido = plano.FieldByName("table").AsString();
            for (const consultas::Indice* candidato : candidatos) {
                if (!platform::EqualsIgnoringCase(apelido, candidato->apelido)) continue;
                const std::string tabela = platform::AsciiLower(candidato->tabela);
                const auto colunas = Colunas(candidato->colunas);
                auto existentes = indices.find(tabela);
                if (existentes != indices.end() &&
                    std::any_of(existentes->second.begin(), existentes->second.end(),
                                [&](const auto& indice) { return Lidera(indice, colunas); }))
                    continue;
                if (!tamanhos.contains(tabela)) tamanhos[tabela] = Conta(conexao, tabela);
                if (tamanhos[tabela] < kLinhasMinimas) continue;

                std::string nome = "ix_" + tabela, lista;
                for (const auto& coluna : colunas) {
                    nome += "_" + coluna;
                    lista += (lista.empty() ? "" : ", ") + coluna;
                }
                if (!dados.insert(nome).second) continue;
                conselhos.push_back(
                    {d->fases.front(), plano.FieldByName("rows").AsInteger(),
                     d->quando == consultas::Quando::Ciclo ? "each cycle" : "per imported item",
                     "CREATE INDEX " + nome + " ON " + tabela + " (" + lista + ");"});
            }
        }
        plano.Close();
    }
    return conselhos;
}

}  // namespace conselhos

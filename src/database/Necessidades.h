#pragma once
// What a statement needs of the databases: the tables and columns it reads or writes, with the
// kind of value each column must hold, and the indexes that keep it cheap on a large table. Each
// statement declares its needs beside its text (database/Consultas.cpp); the operator's check
// compares them with the servers' tables and plans.

#include <string>
#include <vector>

namespace consultas {

enum class Banco { Local, Online };

// What one statement needs of one table. `colunas` lists the columns separated by blanks; a
// suffix says what the column must hold: ":i" a whole number, ":n" an amount, ":t" a text,
// ":d" a date, ":h" a time of day, ":dt" a date and time, ":a" a whole number the database
// generates on insert (auto-increment), ":g" a whole number the database fills in on insert
// (auto-increment or a default); without a suffix any type serves. A trailing "?" marks a
// column used only where it exists.
struct Tabela {
    Banco banco;
    const char* nome;
    const char* colunas;
    // The statement inserts rows: every other column must be able to do without a value.
    bool insere = false;
};

// An index that lets the statement reach its rows of `tabela` (named `apelido` in the
// statement's text) without reading the whole table: one on `colunas` (separated by blanks), in
// that order.
struct Indice {
    const char* tabela;
    const char* apelido;
    const char* colunas;
};

// When a statement runs: in every cycle, even an idle one; once per imported item (or order);
// or otherwise (once per changed row, or after a start), which the index advice leaves out.
enum class Quando { Ciclo, PorItem, Outro };

struct Declaracao {
    const char* objeto;              // the statement object that runs it
    const std::string* texto;        // nullptr while the text is composed in its phase's file
    std::vector<const char*> fases;  // the phases that run it, in their own words
    std::vector<Tabela> tabelas;
    Quando quando = Quando::Outro;
    std::vector<Indice> indices = {};
    // What follows the text when it is explained: the key that the phase appends.
    const char* chave = "";
};

}  // namespace consultas

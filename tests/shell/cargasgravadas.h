/*
 * Takes the place of the taxation area while a shell test runs: the calls arrive through the
 * shell::CargasReferencia interface and are kept in order, as text, for the test to compare.
 */
#pragma once

#include "shell/cargasreferencia.h"

#include <QPushButton>
#include <QStringList>

// Records the calls the shell makes to the taxation area; each fill answers
// whether it filled, as the test decides.
struct CargasGravadas final : shell::CargasReferencia {
    // Construction installs the object and destruction installs nullptr, so two of them should not
    // overlap: the end of one would leave the other uninstalled.
    CargasGravadas() { shell::instalaCargasReferencia(this); }
    ~CargasGravadas() override { shell::instalaCargasReferencia(nullptr); }

    bool CarregaTabelaCfop() override { return anota("CarregaTabelaCfop"); }
    bool CriaTabelaEstados() override { return anota("CriaTabelaEstados"); }
    bool CriaTabelaCidades() override { return anota("CriaTabelaCidades"); }
    bool CarregaTabelaCest() override { return anota("CarregaTabelaCest"); }
    bool CriaAliquotasInterestaduais() override { return anota("CriaAliquotasInterestaduais"); }
    bool ImportaIbpt(const QString& arquivo, bool inicial, QPushButton* botao, QWidget*) override
    {
        // The arguments go into the text, with "-" for no button: ImportaIbpt(tabela.csv,form,-).
        chamadas << QStringLiteral("ImportaIbpt(%1,%2,%3)")
                        .arg(arquivo, inicial ? "inicial" : "form", botao ? botao->objectName() : "-");
        return true;
    }
    bool ImportaNcm(const QString& arquivo, QPushButton* botao, QWidget*) override
    {
        chamadas << QStringLiteral("ImportaNcm(%1,%2)").arg(arquivo, botao ? botao->objectName() : "-");
        return true;
    }
    void MigraTributacaoProdutos(QWidget*) override { chamadas << "MigraTributacaoProdutos"; }

    bool anota(const char* nome)
    {
        // The call is noted before the answer is chosen, so a fill that reports false still
        // appears in chamadas.
        chamadas << nome;
        return !naoPreenche.contains(nome);
    }

    QStringList chamadas;
    QStringList naoPreenche;   // the fills that report they filled nothing
};

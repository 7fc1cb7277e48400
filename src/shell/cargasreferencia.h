#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace shell {

// What the taxation area does for the shell: the reference tables filled once
// at start-up, the IBPT and NCM imports and the move of products' older tax
// fields. The shell keeps the flags in CONFIGURA and writes a flag only when
// the call says it filled its table, so a database started before the taxation
// area is installed still gets its tables filled on a later start.
class CargasReferencia {
public:
    virtual ~CargasReferencia() = default;

    // Each answers true when it filled its table (CFOP, ESTADOS, CIDADES,
    // TAB_CEST, ALIQUOTA_INTERNA_E_INTERESTADUAL).
    virtual bool CarregaTabelaCfop() = 0;
    virtual bool CriaTabelaEstados() = 0;
    virtual bool CriaTabelaCidades() = 0;
    virtual bool CarregaTabelaCest() = 0;
    virtual bool CriaAliquotasInterestaduais() = 0;

    // The IBPT margin table from a file. inicial: the start-up import (wait
    // window, silent when the version is unchanged; botao is null); otherwise
    // the settings form's import, showing its progress in botao's caption.
    // True when rows were imported.
    virtual bool ImportaIbpt(const QString& arquivo, bool inicial, QPushButton* botao, QWidget* parent) = 0;
    // The NCM table from a file, progress in botao's caption. True when rows were imported.
    virtual bool ImportaNcm(const QString& arquivo, QPushButton* botao, QWidget* parent) = 0;
    virtual void MigraTributacaoProdutos(QWidget* parent) = 0;
};

// The installed implementation. Until the taxation area installs its own, the
// fills fill nothing (so no flag is written) and the settings form's imports
// and migration open a placeholder that says they are not available yet.
CargasReferencia& cargasReferencia();
void instalaCargasReferencia(CargasReferencia* cargas);   // nullptr restores the default

} // namespace shell

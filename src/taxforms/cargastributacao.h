#pragma once

#include "shell/cargasreferencia.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace core { class Conexao; }

namespace taxation {

// The lines of an imported text file: UTF-8 when it is valid UTF-8, else
// Windows-1252; lines end in CR LF or LF. Empty when the file holds NUL bytes
// (not a text file), and then *binario is set.
QStringList LinhasDoArquivo(const QByteArray& bytes, bool* binario = nullptr);
// The fields of an IBPT line: the text between ";" separators, a field being
// read only when a separator follows it; a ";" between double quotes belongs
// to its field; every double quote is removed afterwards.
QStringList CamposIbpt(const QString& linha);
// A rate field as stored: its text, "0" when blank or not a number.
QString TaxaIbpt(const QString& campo);
// A date field in the operator's format as "YYYY-MM-DD", "0000-00-00" when it is no date.
QString DataIbpt(const QString& campo);
// The NCM code of a line of the NCM list (characters 3 to 12 without dots,
// exactly eight digits), or empty.
QString CodigoNcmDaLinha(const QString& linha);

// What the taxation area does for the shell: the start-up fills, the IBPT and
// NCM imports, the move of products' older tax fields (migratributacao.h).
// Every fill and import replaces its table in one step, so a failure leaves
// the old rows. Runs on CONEXAO_GERAL unless given a connection.
class CargasTributacao final : public shell::CargasReferencia {
public:
    explicit CargasTributacao(core::Conexao* conexao = nullptr) : m_conexao(conexao) {}

    bool CarregaTabelaCfop() override;
    bool CriaTabelaEstados() override;
    bool CriaTabelaCidades() override;
    bool CarregaTabelaCest() override;
    bool CriaAliquotasInterestaduais() override;
    bool ImportaIbpt(const QString& arquivo, bool inicial, QPushButton* botao, QWidget* parent) override;
    bool ImportaNcm(const QString& arquivo, QPushButton* botao, QWidget* parent) override;
    void MigraTributacaoProdutos(QWidget* parent) override;

private:
    core::Conexao& cx() const;
    core::Conexao* m_conexao;
};

// The implementation the program installs.
CargasTributacao& cargasTributacao();

} // namespace taxation

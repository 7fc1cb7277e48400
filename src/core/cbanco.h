#pragma once

#include "construtor.h"
#include "registros.h"

#include "platform/instalacao.h"

#include <QString>
#include <QVariantList>

#if defined(_WIN32) && defined(DELETE)
#undef DELETE   // the Windows headers' access-right constant
#endif

namespace core {

class Conexao;
struct ParametrosConexao;

// Installation setting: the database administrator user of ABRE_BANCO.
namespace chaves {
inline constexpr const char* UsuarioAdminBanco = platform::chaves::UsuarioAdminBanco;
inline constexpr const char* UsuarioAdminBancoPadrao = platform::chaves::UsuarioAdminBancoPadrao;
} // namespace chaves

// The statement builder as an object: lists of its own and a connection of its
// own (CONEXAO_GERAL unless another is handed over). Same texts and binding
// rules as the module builder.
class cBANCO {
public:
    cBANCO();
    cBANCO(const cBANCO&) = delete;
    cBANCO& operator=(const cBANCO&) = delete;

    void INDICA_CONEXAO(Conexao& cx) { m_conexao = &cx; }
    Conexao& CONEXAO() const { return *m_conexao; }
    void setCONEXAO(Conexao& cx) { m_conexao = &cx; }

    // An empty table name takes the FROM list joined with "," (written back).
    void INSERT(QString& tabela);
    void INSERT(const QString& tabela);
    Instrucao INSERT_GERASQL(const QString& tabela);
    void INSERT_OU_UPDATE(const QString& tabela, const QString& filtro, const QVariantList& valores = {});
    // A typed value: quote characters deleted, always data.
    void GRAVAR(const QString& coluna, const QString& valor);
    // An expression the program writes, with its bound values.
    void GRAVAR_EXPRESSAO(const QString& coluna, const QString& expressao, const QVariantList& valores = {});
    void ORDER(const QString& texto, const QVariantList& valores = {});
    void GROUP(const QString& texto, const QVariantList& valores = {});
    void UPDATE(const QString& tabela, const QString& filtro, const QVariantList& valores = {});
    Instrucao UPDATE_GERASQL(const QString& tabela, const QString& filtro, const QVariantList& valores = {});
    void UPDATE_CONDICAO(QString& tabela);
    void UPDATE_CONDICAO(const QString& tabela);
    Instrucao UPDATE_CONDICAO_GERASQL(const QString& tabela);
    void DELETE(const QString& tabela, const QString& filtro, const QVariantList& valores = {});
    void DELETE_CONDICAO(const QString& tabela);
    void RecebeRec();
    void SELECIONE(Registros& rs);
    void SELECIONE2(int qual);
    void SELEC();
    void SELECIONE_REC();
    Instrucao SELECIONE_GERASQL();
    // The rows fetched whole, like SELECIONE; changes go through the builder.
    void SELECIONE_ADO(Registros& rs);
    void CRIAREC(Registros& rs);
    void CAMPO(const QString& texto, const QVariantList& valores = {});
    void TABELA(const QString& texto, const QVariantList& valores = {});
    void CONDICAO(const QString& texto, const QVariantList& valores = {});
    bool VER_EXIST(const QString& tabela, const QString& condicao, const QVariantList& valores = {});
    bool VER_EXIST2(bool manterListas);
    void APAGA(const QString& tabela);
    QString RETORNA();
    void LIMPA_INSERCAO();
    void LIMPA_SELECIONE();
    void PX(Registros& rs);
    // A combo or list box (QComboBox, QListWidget) filled with the first field of
    // every row: PreencheListaRecordset of widgets/listas.h, which the caller includes.
    template <class Lista>
    void CARREGA_COMBO(Registros& rs, Lista* lista) { PreencheListaRecordset(rs, lista); }
    QString TRAZ_SELECIONE();
    // True when the row set has a row; otherwise tells the operator and gives false.
    bool REC_EOF(const Registros& rs);

    // Open the given connection: ABRE_BANCO as the database administrator (user
    // and password from the installation settings), ABRE_BANCO2 with the given
    // account. A failure raises ErroBanco.
    static void ABRE_BANCO(Conexao& cx, const QString& servidor, const QString& banco, const QString& porta);
    static void ABRE_BANCO2(Conexao& cx, const QString& servidor, const QString& banco, const QString& usuario,
                            const QString& senha, const QString& porta);
    // The same with the whole account (time-out and TLS included); an empty
    // driver takes the installation's.
    static void ABRE_BANCO2(Conexao& cx, const ParametrosConexao& parametros);

    QString DLINK(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                  bool aspas);
    QString DLINK2(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                   bool aspas, const QString& padrao);
    QString DLINK3(const QString& resultado, const QString& tabela, const QString& condicao, const QString& padrao,
                   const QVariantList& valores = {});
    QString DLINK5(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                   bool aspas);

    // The object's own row sets, the texts it keeps and the row count of its last SELECIONE.
    Registros& REC() { return m_rec; }
    Registros& REC2() { return m_rec2; }
    const QString& SQL_EXECUCAO() const { return m_sqlExecucao; }
    const QString& Query2() const { return m_query2; }
    qint64 REGISTROS() const { return m_registros; }

    Construtor& listas() { return m_listas; }
    int& QTD_CAMPOS() { return m_listas.campos.qtd; }
    int& QTD_TABELAS() { return m_listas.tabelas.qtd; }
    int& QTD_CONDICOES() { return m_listas.condicoes.qtd; }
    int& QTD_AGRUPAMENTOS() { return m_listas.agrupamentos.qtd; }
    int& QTD_ORDENS() { return m_listas.ordens.qtd; }
    int& QTD_GRAVA() { return m_listas.grava.qtd; }

private:
    QString tabelasDoFrom() const;
    qint64 executa(const Instrucao& i);
    QString busca(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                  bool aspas, bool sempreWhere, const QString* padrao);

    Conexao* m_conexao;
    Construtor m_listas;
    Registros m_rec, m_rec2;
    QString m_sqlExecucao, m_query2;
    qint64 m_registros = 0;
};

// The one shared object (the settings cache uses it).
cBANCO& BANCO_GERAL();

} // namespace core

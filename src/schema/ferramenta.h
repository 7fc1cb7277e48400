#pragma once

#include "manutencao.h"
#include "registro.h"

#include "core/conexao.h"
#include "core/erros.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QWidget>

namespace schema {

// Installation settings of the maintenance tool.
namespace chaves {
inline constexpr const char* UsuarioAdmin = platform::chaves::UsuarioAdminBanco;
inline constexpr const char* UsuarioAdminPadrao = platform::chaves::UsuarioAdminBancoPadrao;
inline constexpr const char* SenhaAdmin = platform::chaves::SenhaAdminBanco;   // default: the database password
inline constexpr const char* VisualizadorTexto = "VISUALIZADOR_TEXTO";  // program that shows text files
} // namespace chaves
QString visualizadorTextoPadrao();

// The tool window's shared display: status line, error counter, progress and
// report list. It keeps every value itself, so the tool's steps run the same
// with no window; when a window is bound its controls show the values.
class Painel {
public:
    void liga(QWidget* janela, QLabel* status, QLabel* erros, QLabel* percorrido, QProgressBar* barra,
              QListWidget* relatorio);
    QWidget* janela() const { return m_janela; }

    void setStatus(const QString& texto);              // lblStatus
    const QString& status() const { return m_status; }
    void setErros(const QString& texto);               // lblErros
    void setErros(int n) { setErros(QString::number(n)); }
    const QString& erros() const { return m_erros; }
    int numeroErros() const;                           // 0 when not numeric
    // After item i of n: i * 100 / n with no decimals, "%" in lblPercorrido, the value in BARRA.
    void progresso(qint64 i, qint64 n);
    const QString& percorrido() const { return m_percorrido; }
    int barra() const { return m_barra; }
    void adicionaRelatorio(const QString& linha);      // lstRelatorio
    const QStringList& relatorio() const { return m_relatorio; }
    // Lets the window repaint (pending events), at most every
    // IntervaloRepinturaMs; nothing without a window.
    void repinta();
    static constexpr int IntervaloRepinturaMs = 50;

    PainelRegistro registro();

private:
    QPointer<QWidget> m_janela;
    QPointer<QLabel> m_lblStatus, m_lblErros, m_lblPercorrido;
    QPointer<QProgressBar> m_barraWidget;
    QPointer<QListWidget> m_lista;
    QString m_status, m_erros = QStringLiteral("0"), m_percorrido;
    int m_barra = 0;
    QStringList m_relatorio;
    QElapsedTimer m_ultimaRepintura;
};

// CONEXAO_SCHEMA: the tool's own connection to the server's information_schema,
// as the server's administrator (installation settings).
core::Conexao& CONEXAO_SCHEMA();

// The port C:\porta.txt asks for: its first line when it is a number from 1 to
// 65535 (shown in a message); a missing or empty file gives an empty text; any
// other content is ignored with a message.
QString PortaDoArquivo(QWidget* parent);

// Opens CONEXAO_SCHEMA; raises ErroBanco when the server refuses it.
void ConectaInformationSchema(Painel& painel);

// Opens CONEXAO_SCHEMA for one step and closes it at the end, whatever happens.
class SessaoSchema {
public:
    explicit SessaoSchema(Painel& painel) { ConectaInformationSchema(painel); }
    ~SessaoSchema() { CONEXAO_SCHEMA().fecha(); }
    SessaoSchema(const SessaoSchema&) = delete;
    SessaoSchema& operator=(const SessaoSchema&) = delete;
};

// The schema the tool compares: INI_BANCO.
QString esquemaComparado();

// The server lost the connection in the middle of a step.
class ErroConexaoPerdida : public core::ErroBanco {
public:
    using core::ErroBanco::ErroBanco;
};
bool conexaoPerdida(const core::ErroBanco& erro);

// A tool statement the server refused.
struct Falha {
    QString comando;
    QString erro;
};

// Runs one of the tool's statements. A refused statement is kept in falhas and
// false is returned; a lost connection raises ErroConexaoPerdida.
bool executaComando(core::Conexao& cx, const QString& comando, QList<Falha>& falhas);

// The tool's statements run in a strict SQL mode, so a change that would cut or
// zero data is refused; the session's own mode comes back at the end.
class ModoEstrito {
public:
    explicit ModoEstrito(core::Conexao& cx);
    ~ModoEstrito();
    ModoEstrito(const ModoEstrito&) = delete;
    ModoEstrito& operator=(const ModoEstrito&) = delete;
private:
    core::Conexao& m_cx;
    QString m_anterior;
};

// The closing message of a step: the success text when nothing failed; otherwise
// the count and the list of the refused statements (also added to the report list).
void informaResultado(Painel& painel, const QList<Falha>& falhas, const QString& sucesso);

// Opens a text file of the tool in the configured text viewer.
void abreNoVisualizador(const QString& arquivoLocal);

// Writes a tool file (Windows-1252, as given) in the base folder, replacing it.
void gravaArquivoFerramenta(const QString& arquivoLocal, const QByteArray& conteudo);
// The lines of a tool file split at CR LF; empty when the file is missing.
QStringList linhasDoArquivo(const QString& arquivoLocal);


} // namespace schema

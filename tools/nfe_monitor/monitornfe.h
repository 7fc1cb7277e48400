#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A stand-in for the fiscal-document monitor: it takes the one-line request files
// from C:\ACBrMonitorPLUS\ENT\ under a drives root, carries the command out in its
// own small way and writes the answer into C:\ACBrMonitorPLUS\SAI\, as the
// system expects the monitor to. A scenario (JSON) says how it answers:
//
// {
//   "codificacao": "utf-8" | "windows-1252",     answers' encoding (default utf-8)
//   "versao": "OK: 1.4.0.0",                     answer of NFE.Versao; "OK: 1.2.0.16"
//                                                switches to the mixed-case sections
//   "regras": [                                  the first rule that fits a request wins
//     { "comando": "NFE.CriarEnviarNFe",         command name (any case; empty: every one)
//       "contem": "000000123",                   text the command line must hold (optional)
//       "cStat": "204", "xMotivo": "Duplicidade de NF-e",   code and reason
//       "erro": "ERRO: ...",                     answer with this line instead
//       "resposta": "...",                       answer with this text as it stands
//       "atrasoMs": 2000,                        answer after this time
//       "naoRetira": true,                       leave the request where it is
//       "deixaPedido": true,                     answer, but leave the request there
//       "naoResponde": true,                     take the request and never answer
//       "parcialAte": "CStat=10",                write the answer up to and including this
//       "restoMs": 3000,                         text (half of it when absent) in place, and
//                                                the rest that long after, as a monitor
//                                                still writing its file
//       "paraNumero": "124" }                    a send answered, and held by the authority,
//                                                as if it were the note of this number
//   ],
//   "duplicidade": true                          a send of a note the authority already
//                                                authorised is refused as a duplicate (204)
// }
// An answer given as "resposta" ends its last line as the monitor's do.
// Without a rule every note is authorised (100), cancelled (135), voided (102).
// It keeps what it did to each note (in Arqs\estado-substituto.json, so a restart
// remembers): a consultation answers for the note whose XML it was given, 100
// with its authorisation protocol, 101 once a cancellation was accepted, 102 when
// its number lies in a voided range (100 for a note it never met); a second
// cancellation of a cancelled note is refused (573). The DANFE PDF goes where the
// monitor files it: PDF\<CNPJ>\NFe\<YYYYMM of the key>\NFe\<name of the XML>.pdf.
// The CT-e commands (CTE.ATIVO ... CTE.CRIARCTE, CTe.ImprimirDACTePDF) are answered
// the same way; a correction letter or a data text is one request spanning lines,
// and the e-mails are only logged.
class MonitorNfe {
public:
    MonitorNfe(const QString& raizDrives, const QJsonObject& cenario = {});
    // The scenario of a file; empty with the reason in erro when it cannot be read.
    static std::optional<QJsonObject> leCenario(const QString& arquivo, QString* erro = nullptr);

    // One look at the input folder: takes the requests, writes the answers due.
    void passo();
    // Creates the monitor's folders (ENT, SAI, PDF, Arqs) under the drives root.
    void criaPastas() const;

    // What it logged: one line per command, never an argument of the certificate.
    const QStringList& registro() const { return m_registro; }
    // Requests taken: file name and content as read.
    struct Recebido {
        QString nome;
        QByteArray bytes;
    };
    const QList<Recebido>& recebidos() const { return m_recebidos; }

    // The 44-digit key of a note (with its modulo-11 check digit).
    static QString chaveAcesso(const QString& cUF, const QString& aamm, const QString& cnpj, const QString& modelo,
                               const QString& serie, const QString& numero, const QString& tpEmis,
                               const QString& cNF);
    static QString digitoVerificador(const QString& chave43);
    // A small one-page PDF with these lines.
    static QByteArray pdfSimples(const QStringList& linhas);

private:
    struct Pendente {
        QString arquivo;      // local path of the answer
        QByteArray conteudo;
        QDateTime quando;
        bool noLugar = false;      // written in place (a part of it), not aside and renamed
        bool acrescenta = false;   // appended to what the file holds
        QByteArray resto;          // written restoMs after this part
        qint64 restoMs = 0;
    };
    QString local(const QString& windows) const;
    QJsonObject regraPara(const QString& comando, const QString& linha) const;
    QString responde(const QString& comando, const QStringList& args, const QJsonObject& regra);
    QString respondeCTe(const QString& comando, const QStringList& args, const QJsonObject& regra,
                        const QString& protocolo);
    QString criaXml(const QString& ini, QString* chave);
    QString chaveDoXml(const QString& xml) const;
    QString escreveArquivo(const QString& windows, const QByteArray& conteudo) const;
    bool mista() const;

    // What the authority holds of a note, by its key.
    struct Situacao {
        QString cStat, xMotivo, nProt;
    };
    struct Inutilizacao {
        QString cnpj, modelo;
        int serie = 0;
        qlonglong inicial = 0, final = 0;
        QString nProt;
    };
    std::optional<Situacao> situacao(const QString& chave) const;
    void leEstado();
    void gravaEstado() const;

    QString m_raiz;
    QJsonObject m_cenario;
    QList<Pendente> m_pendentes;
    QSet<QString> m_deixados;
    QStringList m_registro;
    QList<Recebido> m_recebidos;
    int m_protocolo = 0;
    QHash<QString, Situacao> m_notas;
    QList<Inutilizacao> m_inutilizacoes;
};

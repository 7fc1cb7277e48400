#pragma once

#include "core/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace core {
class Conexao;
}

namespace finance::slips {

// ---- The CNAB 400 layout of bank 237 ----------------------------------------------

// One slip as the remittance reads it.
struct BoletoRemessa {
    qlonglong id = 0;
    QString nossonum;
    QDate vencimento;
    core::Decimal valor;
    QDate processamento;
    QString juros;   // as stored: "0.10", or empty
    QString cpfCnpj;
    QString sacado;
    QString endereco;
    QString cidade;
};

// The header data of the firm (its slip configuration and legal name).
struct CabecalhoRemessa {
    QString codigoEmpresaBanco;
    QString razaoSocial;
    QString carteira;
    QString agencia;
    QString conta;
    QString digitoConta;
};

// The records of one file: header, one detail per slip in the given order,
// trailer; each exactly 400 characters (a character Windows-1252 lacks, or a
// control character, becomes a blank), sequence numbers from 1.
QStringList RegistrosRemessa(const CabecalhoRemessa& cabecalho, qlonglong numeroRemessa, const QDate& hoje,
                             const QList<BoletoRemessa>& boletos);
// The same records in Windows-1252, each followed by CR LF.
QByteArray ArquivoRemessa(const CabecalhoRemessa& cabecalho, qlonglong numeroRemessa, const QDate& hoje,
                          const QList<BoletoRemessa>& boletos);
// "CB", DDMM, the last two digits of the number, ".REM".
QString NomeArquivoRemessa(qlonglong numeroRemessa, const QDate& hoje);

// ---- One run ---------------------------------------------------------------------

// What a run takes and where it writes: the control form's two writers and
// the issue windows' remittances differ only in these.
struct RemessaBoletos {
    QString codigoEmpresa;         // the firm whose configuration heads the file
    QString tabela;                // BOLETO or BOLETO2
    QString confirmado;            // the confirmado a slip needs; empty: any
    bool exigeNossoNumero = false; // any slip of the table still unnumbered stops the run
    bool soDaEmpresa = false;      // only slips whose receivable the firm issued (COR_EMI)
    QString pasta;                 // as the system writes it ("C:\REM_AUT\")
    QString contador;              // REMESSA or REMESSA2
    QString semBoletos;            // the message when nothing is to be written
    QString mensagemFinal;         // the end message
};
// GeraRemessaBoleto: BOLETO, the chosen firm's slips, C:\REM_AUT\, REMESSA.
RemessaBoletos RemessaBoleto(const QString& codigoEmpresa);
// GeraRemessaBoleto2: BOLETO2 (firm 1), slips confirmed "C", C:\REM_MES\, REMESSA2.
RemessaBoletos RemessaBoleto2();

enum class DesfechoRemessa {
    Gerada,
    SemBoletos,       // nothing to write
    SemNossoNumero,   // a slip still without number
    SemConfiguracao,  // the firm has no slip configuration not deleted
    SemPasta,         // the folder does not exist
    ArquivoExiste,    // a file of the remittance's name is in the folder
};
struct ResultadoRemessa {
    DesfechoRemessa desfecho = DesfechoRemessa::SemBoletos;
    qlonglong numero = 0;
    QString arquivo;          // the file's name (without folder)
    QList<qlonglong> ids;     // the slips written
};

// One run on the connection, in one transaction: the remittance number taken
// from the counter table under its lock (held to the commit), the slips read
// with a locking read, the file written under a temporary name in the folder
// and given its name by a rename that never replaces a file; the marks and
// the counter row are committed only once the file holds its name. Anything
// but Gerada leaves no file, no mark and no counter row; so does an error,
// which goes to the caller (ErroBanco, ErroArquivo).
ResultadoRemessa GeraRemessa(core::Conexao& cx, const RemessaBoletos& remessa);

// The run with its messages for the operator; true when the file was written.
// desfecho, when given, receives how the run ended (unchanged after an error).
bool GeraRemessaComAvisos(const RemessaBoletos& remessa, QWidget* parent, DesfechoRemessa* desfecho = nullptr);
bool GeraRemessaBoleto(const QString& codigoEmpresa, QWidget* parent);
bool GeraRemessaBoleto2(QWidget* parent);

} // namespace finance::slips

#pragma once

#include <QString>
#include <QVector>

// What the NF-e window asks of the database and the start-up values, apart from
// its widgets: the decimals of its amounts, the monitor's version, the issuing
// firm lookups and the series and number it proposes, and the list of notes
// being typed.
namespace nfe::entry {

// Decimals from the start-up value: 2 to 6 as they are, anything else 3.
int CasasDecimaisDoValor(int valor);
void CarregaCasasDecimaisNFe();

// The monitor's answer with only letters A-Z and a-z, digits and "\-.:".
QString FiltraVersaoAcbr(const QString& resposta);
// Removes a left-over certificate request, then asks the monitor (the window
// waits) and keeps the filtered answer in VERSAO_ACBR.
void ConsultaVersaoMonitor();

// Series are 1 to 3 digits, numbers 1 to 9; nothing else (no sign, separator
// or blank) counts as a series or a number.
bool SerieValida(const QString& texto);
bool NumeroValido(const QString& texto);
QString SerieComZeros(qint64 serie);     // "001"
QString NumeroComZeros(qint64 numero);   // "000000001"
inline constexpr qint64 MaiorNumeroNFe = 999999999;

// EMP_COD of the first firm with this CNPJ; empty when none.
QString CodigoEmitentePorCnpj(const QString& cnpj);
// EMP_COD of the firm with this CNPJ and this name; empty when none.
QString CodigoEmitentePorCnpjENome(const QString& cnpj, const QString& nome);

// The series and number proposed for the issuer shown with these labels. When
// its series has reached the highest number the proposal moves to the next
// series, and the firm's EMP_REG_SERIE_NFE records it. Without the exception
// table the number is always one more than the series' highest.
struct Numeracao {
    QString serie;
    QString numero;
};
Numeracao ProximaNumeracao(const QString& cnpj, const QString& nome, bool olhaExcecoes = true);

// True when the issuer with this CNPJ holds a note of this absolute series and number.
bool ExisteNotaDoEmitente(const QString& cnpj, qint64 serie, qint64 numero);
// Instalments written under a series and number that has no stored note of the
// issuer are left-overs of a note never saved: they are deleted. A stored
// note's instalments stay. Texts that are no series or number do nothing.
void ApagaDuplicatasSemNota(const QString& cnpj, const QString& serie, const QString& numero);

// The nature of operation of the issuer's latest transmitted note; empty when none.
QString NaturezaUltimaTransmitida(const QString& cnpj);

// Firm names stored with a trailing backslash lose it.
void CorrigeNomesEmpresas();
// Preview files "*-procNFe-visualizacao.xml" of the folder procNFe beside the
// program are deleted; nothing else there is touched.
void ApagaVisualizacoesProcNFe();

// The issuer's notes not yet transmitted, series and then number ascending.
struct NotaEmDigitacao {
    QString codigo;         // series "000" and number "000000000"
    QString destinatario;
    QString descricao;
    QString total;
    QString emissao;
};
QVector<NotaEmDigitacao> NotasEmDigitacao(const QString& cnpj, const QString& nome);
// The name of a note's recipient: a customer for kind 'C', a supplier otherwise.
QString NomeDestinatarioNota(const QString& tipo, const QString& codigo);

} // namespace nfe::entry

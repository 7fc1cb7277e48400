#pragma once

#include <QString>
#include <QStringList>

// The fixed lists whose texts tax rules and invoice items store. The texts are
// kept exactly as stored data holds them, spelling slips included.
namespace taxation {

// ICMS CST (up to 90, normal regime) and CSOSN (from 101, Simples Nacional): 21 entries.
const QStringList& ListaCstIcms();
// The eleven CST entries "00" to "90" and the ten CSOSN entries "101" to "900".
QStringList ListaCstRegimeNormal();
QStringList ListaCsosn();

// PIS/COFINS CST types, 4 entries, and the label that lists each type's CSTs.
const QStringList& ListaTiposCstPisCofins();
QString RotuloCstPisCofins(const QString& tipoCst);   // "" for a text that is no type

// IPI CST list of a direction, ending with an empty entry: "ENTRADA" gives the
// seven entry codes, "SAIDA" the seven exit codes, anything else all fourteen.
QStringList ListaCstIpi(const QString& direcao);
const QStringList& CstIpiEntrada();
const QStringList& CstIpiSaida();

const QStringList& ListaDirecoes();                // "SAIDA", "ENTRADA"
const QStringList& ListaModalidadesIcms();         // empty first, then 4
const QStringList& ListaModalidadesIcmsSt();       // empty first, then 6
const QStringList& ListaMotivosDesoneracao();      // empty first, then 8
const QStringList& ListaExigibilidadeIss();        // empty first, then 7
const QStringList& ListaTiposAliquota();           // "PORCENTAGEM", "VALOR"
const QStringList& ListaUfsDestino();              // empty first, then 27 (RS before RO)
const QStringList& ListaServicos();                // empty first, then the 193 service subitems

// The code of a list text: the text before the first "-", blanks trimmed;
// empty when the text has no "-" or begins with it.
QString CodigoDaLista(const QString& texto);
// True when the code of the text is a number (an empty code is not).
bool TemCodigoNumerico(const QString& texto);

} // namespace taxation

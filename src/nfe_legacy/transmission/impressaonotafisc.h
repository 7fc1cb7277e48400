#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

// The issued notes' DANFE of the older NF-e window: printed and filed as PDF
// for the marked authorised notes of the transmitted list, the note marked
// printed; then, where the installation enables it, the last note's
// duplicatas on their pre-printed forms, one page per duplicata.
namespace nfe_legacy::transmission {

class OCXNFe;

// What the transmitted notes' actions hand to the NF-e control: the
// consultation of a key, the authorised document of a key and the DANFE
// print (mode 3) or PDF (mode 2). Installed functions stand in for them
// (tests); an empty one calls the control's own.
struct ControleAcoesNotaFisc {
    std::function<QString(OCXNFe& controle, const QString& chave)> consultarChave;
    std::function<QString(OCXNFe& controle, const QString& chave)> xmlAutorizado;
    std::function<QString(OCXNFe& controle, const QString& xml, const QString& pdf, int modo, bool& ok)>
        imprimirDanfe;
};
void InstalaControleAcoesNotaFisc(ControleAcoesNotaFisc controle);

// The calls through what is installed.
QString ConsultaChaveNotaFisc(OCXNFe& controle, const QString& chave);
QString XmlAutorizadoNotaFisc(OCXNFe& controle, const QString& chave);
QString ImprimeDanfeNotaFisc(OCXNFe& controle, const QString& xml, const QString& pdf, int modo, bool& ok);

// True for an access key of 44 digits, the only kind that names a file.
bool ChaveNomeiaArquivo(const QString& chave44);

// cmdimprimirdanfe: the marked authorised rows of the transmitted list, in
// order, then the duplicatas of the last one handled.
void ImprimeDanfeNotasMarcadas(entry::FrmNotaFisc& form);

// One text of a duplicata page at its twips position.
struct TextoDuplicataNotaFisc {
    int x = 0;
    int y = 0;
    QString texto;
};
// The page of one duplicata (texts in the order they print) from its row's
// values, the day it is printed on.
struct DadosDuplicataNotaFisc {
    double valor = 0;
    QString numero, vencimento;
    QString razao, endereco, cidade, cep, uf, cnpj, cpf, ie;
};
QList<TextoDuplicataNotaFisc> PaginaDuplicataNotaFisc(const DadosDuplicataNotaFisc& d, const QDate& dia);

// Wires the two buttons of the transmitted list (printing and the XML/PDF
// export) to their actions.
void LigaImpressaoExportacaoNotaFisc(entry::FrmNotaFisc& form);

} // namespace nfe_legacy::transmission

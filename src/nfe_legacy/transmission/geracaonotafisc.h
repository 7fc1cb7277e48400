#pragma once

#include <QString>

#include <functional>

class QGroupBox;
class QProgressBar;
class QWidget;

namespace core {
class Conexao;
}

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

// The generation run of the older NF-e window: the chosen issuer's notes not
// yet transmitted (all, or the marked ones) carried one after the other
// through their checks, access key, the NF-e control's data arrays, the XML
// and its post-edit, each note's situation kept in NOTA_FISCAL_ELETRONICA; or,
// in preview, a DANFE without fiscal value printed for each marked note.
namespace nfe_legacy::transmission {

class OCXNFe;
struct DadosNFeControle;

// GeraTransmiteNFeOCX. A note is worked on only while this workstation holds
// its lock (another workstation's note is passed over with a message); a
// failure of one note is reported once, the note keeps the situation it had
// and the run goes on; the window is enabled again at the end, the marks of
// the issuer's notes cleared and the lists rebuilt.
void GeraTransmiteNFeOCX(entry::FrmNotaFisc& form, bool somenteSelecionadas, bool visualizacao);

// The same run apart from the window: the issuer, where it shows its
// messages and progress (each may be null) and what it refreshes after each
// note and at its end.
struct TelaGeracaoNotaFisc {
    QWidget* pai = nullptr;   // the messages' parent, disabled while the run works
    QString emitente;         // EMP_COD
    QGroupBox* aguarde = nullptr;
    QProgressBar* barra = nullptr;
    std::function<void()> fimDaNota;
    std::function<void()> fimDoRun;
};
void GeraNotasNotaFisc(const TelaGeracaoNotaFisc& tela, bool somenteSelecionadas, bool visualizacao);

// What the run hands a note's files to: the NF-e control's XML generation,
// the post-edit of that XML and the control's DANFE print. Installed functions
// stand in for them (tests); an empty one calls the program's own.
struct ControleGeracaoNotaFisc {
    std::function<QString(OCXNFe& controle, DadosNFeControle& dados)> gerarNFe;
    std::function<QString(const QString& caminhoXml, const QString& codigoNota, const QString& emitente,
                          const DadosNFeControle& dados)>
        ajustaXml;
    std::function<QString(OCXNFe& controle, const QString& xml, const QString& pdf, int modo, int copias, bool& ok)>
        imprimirDanfe;
};
void InstalaControleGeracaoNotaFisc(ControleGeracaoNotaFisc controle);

// The lock of one note (issuer code, series, number) on the server, held by
// the connection while the object lives; taken without waiting.
class TravaNotaFisc {
public:
    TravaNotaFisc(core::Conexao& cx, const QString& emitente, const QString& serie, const QString& numero);
    ~TravaNotaFisc();
    TravaNotaFisc(const TravaNotaFisc&) = delete;
    TravaNotaFisc& operator=(const TravaNotaFisc&) = delete;
    bool obtida() const { return m_obtida; }

private:
    core::Conexao& m_cx;
    QString m_nome;
    bool m_obtida = false;
};

// Empties NFE_SELECAO of the issuer's marked notes.
void LimpaSelecaoNotas(const QString& emitente);

// The file the run worked on last (arquivonota).
QString& ArquivoNotaFisc();

} // namespace nfe_legacy::transmission

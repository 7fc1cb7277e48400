#include "widgets/mascara.h"
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace core {
class MascaraEdit;
}

namespace nfe::entry {

// "Endereços de Retirada/Entrega": the pickup place (1) and the delivery
// place (2) of the note being typed. It works only on VET_ENDERECOS_NFE: the
// fields come from the array when it opens, and a closing whose checks pass
// writes both places back at once; a refused closing keeps it open and leaves
// the array as it was.
class frmEnderecosNFe : public QDialog {
    Q_OBJECT
public:
    explicit frmEnderecosNFe(QWidget* parent = nullptr);

    static constexpr int RETIRADA = 1;
    static constexpr int ENTREGA = 2;

    void CarregaEnderecosNFe();
    void GuardaEnderecosNFe();
    // The closing checks of both places; false (with the message shown and the
    // field focused) at the first that fails.
    bool VerificaEnderecosNFe();
    // The Click of a place's check box, type combo and UF combo.
    void chkLugar_Click(int lugar);
    void cmbTipoDoc_Click(int lugar);
    void cmbUF_Click(int lugar);

    void done(int r) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct Lugar {
        QCheckBox* marca = nullptr;
        QGroupBox* quadro = nullptr;
        QComboBox* tipo = nullptr;
        core::MascaraEdit* documento = nullptr;
        QLineEdit* logradouro = nullptr;
        QLineEdit* numero = nullptr;
        QLineEdit* complemento = nullptr;
        QLineEdit* bairro = nullptr;
        QComboBox* uf = nullptr;
        QComboBox* municipio = nullptr;
    };
    QGroupBox* montaLugar(Lugar& l, const char* sufixo, const QString& titulo);
    bool verificaLugar(const Lugar& l);
    void documentoSaiu(const Lugar& l);
    void limpaTextos(const Lugar& l);
    const Lugar* lugarDe(const QObject* objeto) const;

    Lugar m_lugares[3];   // 0 unused
    bool m_fechando = false;
};

} // namespace nfe::entry

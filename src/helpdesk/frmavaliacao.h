#pragma once

#include <QDialog>

class QLabel;

namespace helpdesk {

// "Avaliação": a star rating of up to five and three yes/no questions about a
// customer; nothing of it is stored.
class FrmAvaliacao : public QDialog {
    Q_OBJECT
public:
    explicit FrmAvaliacao(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Image_Click(int estrela);          // empty star 1 to 5
    void ImagemCheia_Click(int estrela);    // filled star 1 to 5
    void marca(QLabel* mostra, QLabel* esconde);

    QLabel* m_vazias[5];
    QLabel* m_cheias[5];
    struct Par {
        QLabel* primeira;
        QLabel* segunda;
        QLabel* areaPrimeira;
        QLabel* areaSegunda;
    };
    Par m_pares[3];
};

} // namespace helpdesk

#pragma once

#include "core/datas.h"
#include "widgets/mascara.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;

namespace core {

class MascaraEdit;

// Masked date boxes ("##/##/####").
void ReiniciaMascaraData(MascaraEdit* caixa);
void ReiniciaMascara(MascaraEdit* caixa, const QString& mascara);
// Flag "N" (either case): a date is required; an empty box gets today, an
// invalid one a message and today. Any other flag: an invalid date empties the box.
void ValidaCampoData(MascaraEdit* caixa, const QString& obrigatoria);

// The one-date prompt.
class FrmData : public QDialog {
    Q_OBJECT
public:
    FrmData(const QString& mensagem, const QString& dataInicial, QWidget* parent = nullptr);
    const QString& resposta() const { return m_resposta; }
protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
private:
    MascaraEdit* m_mskData;
    QLabel* m_lblMsg;
    QString m_resposta;
};

// The typed date, dd/mm/yyyy; otherwise a message and "".
QString PedeData();
QString PedeDataMensagem(const QString& dataInicial, const QString& mensagem);

// The calendar dialog: picks a day with a double-click. Starts on
// DATA_CALENDARIO; a pick goes to DATA_CALENDARIO and DATA_ESCOLHIDA.
class frmCalendar : public QDialog {
    Q_OBJECT
public:
    static constexpr int PrimeiroAno = 1753;
    static constexpr int UltimoAno = 2078;

    explicit frmCalendar(QWidget* parent = nullptr);
    QLabel* dateLabel(int indice) const { return m_dias.value(indice); }
    QDate dataMostrada() const { return m_data; }
    const QString& diaLembrado() const { return m_diaLembrado; }
    // The first activation's highlight of the start day (done before showing).
    void primeiraAtivacao();
    void clicaDia(int indice);
    void duploCliqueDia(int indice);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void desenhaMes();
    void realcaDia();
    void escolheMesAno();

    QList<QLabel*> m_dias;
    QComboBox* m_yearList;
    QComboBox* m_monthList;
    QDate m_data;
    QString m_diaLembrado;
    bool m_ativado = false;
    bool m_carregando = false;
};

// Opens the calendar on the text's date (today when it is none) and returns
// the picked day, or the start day when nothing was picked.
QString EscolheData(const QString& texto);
QString EscolheData2(const QString& texto);

} // namespace core

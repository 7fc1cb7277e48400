#pragma once

// What the tests of the actions on the NF-e window's transmission tab share:
// the window opened as the program opens it, the monitor stand-in's scenario of
// answers, and the requests the program wrote for the monitor.
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/transmission/abatransmissao.h"

#include "monitornfe.h"

#include "widgets/formularios.h"
#include "widgets/grade.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace janelanfe {

inline const QString TITULO = QStringLiteral("Nota Fiscal Eletrônica Versão - 4.0");

// One answer rule of the monitor stand-in: the command and its fields.
inline QJsonObject regra(const QString& comando, std::initializer_list<std::pair<QString, QJsonValue>> campos)
{
    QJsonObject r {{"comando", comando}};
    for (const auto& [k, v] : campos)
        r.insert(k, v);
    return r;
}

inline QJsonObject cenario(const QJsonArray& regras = {}, const QString& versao = QStringLiteral("OK: 1.4.0.0"))
{
    return QJsonObject {{"codificacao", "utf-8"}, {"versao", versao}, {"regras", regras}};
}

// The requests whose file name begins with prefixo, as the program wrote them
// into the monitor's input folder and the stand-in took them, in that order:
// each file's name and its bytes.
inline QList<MonitorNfe::Recebido> pedidos(const MonitorNfe& monitor, const QString& prefixo)
{
    QList<MonitorNfe::Recebido> l;
    for (const MonitorNfe::Recebido& r : monitor.recebidos())
        if (r.nome.startsWith(prefixo))
            l << r;
    return l;
}

// Whether nome is the file name of a request: prefixo, the identifier of the
// computer caixa-01 at a second of the minute given as ddmmyyhhmm, then the
// extension, letter case included.
inline bool nomeDePedido(const QString& nome, const QString& prefixo, const QString& minuto, const QString& extensao)
{
    const QRegularExpression e(QLatin1Char('^') + QRegularExpression::escape(prefixo + "CAIXA01_" + minuto) +
                               "[0-5][0-9]" + QRegularExpression::escape(extensao) + QLatin1Char('$'));
    return e.match(nome).hasMatch();
}

// The operator's double click on a cell of a grid (row 0 holds the captions):
// a click on the cell's centre, then the double click.
inline void duploClique(core::Grade* g, int linha, int coluna)
{
    ASSERT_NE(g, nullptr);
    const QModelIndex indice = g->model()->index(linha - g->FixedRows(), coluna);
    g->scrollTo(indice);
    const QPoint ponto = g->visualRect(indice).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
}

// The NF-e window; a fixture closes it (dialogo.reset()) before undoing the
// rest of its setup.
struct JanelaNfe {
    std::unique_ptr<QDialog> dialogo;
    nfe::entry::FrmNotaFiscalEletronica* frm = nullptr;

    // The window created through the registration, shown large enough for
    // every list, on its transmission tab.
    nfe::entry::FrmNotaFiscalEletronica& abre()
    {
        dialogo.reset(core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        frm = qobject_cast<nfe::entry::FrmNotaFiscalEletronica*>(dialogo.get());
        EXPECT_NE(frm, nullptr);
        frm->resize(1400, 900);
        frm->show();
        frm->findChild<QTabWidget*>("SSTab2")->setCurrentIndex(2);
        return *frm;
    }
    nfe::transmission::AbaTransmissao& aba() const { return *nfe::transmission::AbaTransmissao::da(*frm); }
};

} // namespace janelanfe

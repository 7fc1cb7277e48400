#pragma once

// The entry window's history tab as the operator works its filters: the tab
// shown, a date typed into a box, a field typed and left, every filter cleared.
#include "cenarioacerto.h"

namespace cenarioacerto {

struct AbaHistorico : Acerto {
    void historico() { w<QTabWidget>("SSTab1")->setCurrentIndex(1); }
    // A date typed into a box and left.
    void poeData(const char* nome, const QString& digitos)
    {
        auto* m = w<core::MascaraEdit>(nome);
        m->setFocus();
        m->selectAll();
        QTest::keyClick(m, Qt::Key_Delete);
        m->setCursorPosition(0);
        QTest::keyClicks(m, digitos);
        QTest::keyClick(m, Qt::Key_Tab);
    }
    void digitaESai(const char* campo, const QString& t)
    {
        digita(campo, t);
        QTest::keyClick(w(campo), Qt::Key_Tab);
    }
    // Every filter back to nothing: "Limpar pesquisa", then its operation dates emptied.
    void semFiltros()
    {
        clica("cmdLimpa");
        poeData("mskdatainicial", "");
        poeData("mskDataFinal", "");
        w<QComboBox>("cmbmotivo2")->setEditText(QString());
    }
};

} // namespace cenarioacerto

// The crash copy of the import tab: the firm, the note, the supplier and every
// line of the import grid under the terminal's name, written in one
// transaction and restored when the window opens again.
#include "abaimportacao.h"

#include "internoxml.h"

#include "stock/acertoestoque.h"
#include "stock/frmacertoestoque.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "widgets/grade.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <iterator>

namespace stock::xml_import {
namespace {

using platform::Icon;
using namespace interno;

// The columns of the copy: the ten header controls, then the grid's thirteen
// columns by position; each with its width.
struct CopiaColuna {
    const char* nome;
    // Characters kept when saving; longer text is cut without notice.
    int largura;
};
// Order matters here: entry i pairs with control i of copiaControles when saving, and with result
// column i when restoring.
const CopiaColuna COPIA_CABECALHO[] = {{"RAZAO_EMI", 100},       {"CNPJ_EMI", 100},       {"IE_EMI", 100},
                                       {"CHAVE_NFE", 100},       {"ARQUIVO_NFE", 1000},   {"COD_FORN_NFE", 100},
                                       {"RAZAO_FORN_NFE", 1000}, {"FANTASIA_FORN_NFE", 1000}, {"CNPJ_FORN_NFE", 100},
                                       {"NUMERO_NFE", 100}};
// The position in this list is the grid's column number: 0 holds the V or X mark that decides the
// row's colour, 12 the item number the restore sorts by. A column moved in the grid must move here
// too.
const CopiaColuna COPIA_GRADE[] = {{"TIPO_GRID", 100},           {"COD_EAN_TOVIN_GRID", 100}, {"COD_EAN_FORN_GRID", 100},
                                   {"COD_PROD_TOVIN_GRID", 100}, {"COD_PROD_FORN_GRID", 100}, {"DESC_PROD_TOVIN_GRID", 1000},
                                   {"DESC_PROD_FORN_GRID", 1000}, {"QTD_GRID", 100},          {"EMBALAGEM_GRID", 100},
                                   {"TOTAL_GRID", 100},          {"COD_PACOTE_GRID", 100},    {"QTD_PACOTE_GRID", 100},
                                   {"ITEM_GRID", 100}};

QList<QWidget*> copiaControles(AbaImportacao& a)
{
    // The note's key sits at index 3 (CHAVE_NFE) and its number at index 9 (NUMERO_NFE), although
    // the key's box is called TxtImpNumNota.
    return {a.form.lblEmitenteNome, a.form.lblEmitenteCnpj, a.lblEmitenteIE, a.TxtImpNumNota, a.lblNfeXml,
            a.TxtImpCodForn,        a.LBLnfeRazao,          a.LBLnfeNomeFan, a.LBLnfeCNPJ,    a.LblNfeNumNota};
}

QString copiaTexto(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* c = qobject_cast<QLineEdit*>(w))
        return c->text();
    // A widget that is neither label nor line edit saves as empty text.
    return {};
}

void copiaPoeTexto(QWidget* w, const QString& texto)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(texto);
    else if (auto* c = qobject_cast<QLineEdit*>(w))
        c->setText(texto);
}

} // namespace

// The header texts are repeated on each grid line, so one table holds the whole copy. The values
// are gathered in memory before the transaction opens, which keeps it short.
void LadoImportacaoXml::GravaImportacaoTemp(AbaImportacao& a)
{
    core::Conexao& cx = banco();
    core::Grade* g = a.form.GridImportaItens;
    const QString terminal = core::NomeComputador().toLower();
    QStringList colunas {QStringLiteral("TERMINAL_TEMP")};
    for (const CopiaColuna& c : COPIA_CABECALHO)
        colunas << QString::fromLatin1(c.nome);
    for (const CopiaColuna& c : COPIA_GRADE)
        colunas << QString::fromLatin1(c.nome);
    QVariantList cabecalho {terminal};
    const QList<QWidget*> controles = copiaControles(a);
    for (int i = 0; i < controles.size(); ++i)
        cabecalho << copiaTexto(controles[i]).left(COPIA_CABECALHO[i].largura);
    QList<QVariantList> linhas;
    for (int l = 1; l < g->Rows(); ++l) {
        QVariantList v = cabecalho;
        // A grid with fewer than thirteen columns is padded with empty text, so a row has 24
        // values, matching colunas: the terminal, ten header texts and thirteen cells.
        for (int c = 0; c < int(std::size(COPIA_GRADE)); ++c)
            v << (c < g->Cols() ? g->TextMatrix(l, c) : QString()).left(COPIA_GRADE[c].largura);
        linhas << v;
    }
    // The old copy goes and the new one comes in together.
    core::Transacao t(cx);
    ApagaCopiaImportacao();
    // With no lines in the import grid the old copy is removed and nothing takes its place.
    if (!linhas.isEmpty())
        core::InsereVarios(cx, QStringLiteral("IMPORT_XML_TEMP"), colunas, linhas);
    t.commit();
}

// Without an import tab, or without a saved row that has a key, this returns before touching the
// window.
void LadoImportacaoXml::RecuperaImportacaoTemp(FrmAcertoEstoque& form)
{
    AbaImportacao* a = AbaImportacao::de(form);
    if (!a)
        return;
    core::Conexao& cx = banco();
    const QString terminal = core::NomeComputador().toLower();
    // 1.
    QStringList colunas;
    for (const CopiaColuna& c : COPIA_CABECALHO)
        colunas << QString::fromLatin1(c.nome);
    // Result columns 0 to 9 are the header and 10 to 22 the grid, hence nCabecalho + c further
    // down.
    for (const CopiaColuna& c : COPIA_GRADE)
        colunas << QString::fromLatin1(c.nome);
    // 4 (read first: nothing is shown when there is no row). Rows without a
    // note's key hold no import the tab could save: they restore nothing.
    core::Registros r = cx.consulta(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", "))
                                        + QStringLiteral(" FROM IMPORT_XML_TEMP WHERE TERMINAL_TEMP = ? AND "
                                                         "COALESCE(CHAVE_NFE, '') <> '' ORDER BY "
                                                         "CAST(ITEM_GRID AS DECIMAL(30, 10))"),
                                    {terminal});
    if (r.vazio())
        return;
    // 2.
    mensagem(&form,
             QStringLiteral("Ocorreu um fechamento forçado do sistema durante a importação de um XML. Os dados que "
                            "estavam sendo preenchidos serão carregados da maneira que estavam no ultimo ponto de "
                            "salvamento de segurança."),
             Icon::Information);
    // 3.
    HabilitaBotoesImportacao(*a);
    core::Grade* g = form.GridImportaItens;
    const QList<QWidget*> controles = copiaControles(*a);
    const int nCabecalho = int(std::size(COPIA_CABECALHO));
    // 5.
    for (; !r.eof(); r.proximo()) {
        // The header texts are the same on all rows of a copy, so setting them again per row
        // changes nothing.
        for (int i = 0; i < nCabecalho; ++i)
            copiaPoeTexto(controles[i], r.texto(i));
        QStringList celulas;
        for (int c = 0; c < g->Cols(); ++c)
            celulas << (c < int(std::size(COPIA_GRADE)) ? r.texto(nCabecalho + c) : QString());
        g->adicionaCelulas(celulas, 1);
        // Colours are not stored; the mark in the first cell brings them back, on the row just
        // added.
        const QString marca = celulas.value(0);
        if (marca == QLatin1String("V"))
            pintaLinha(g, 1, corVerde());
        else if (marca == QLatin1String("X"))
            pintaLinha(g, 1, corVermelha());
    }
    // 6.
    form.SSTab1->setCurrentIndex(2);
    for (QPushButton* b : {a->BtnCancelarnota, a->BTNsalva, a->CMDSALVASAI})
        b->setEnabled(true);
    // The restored lines are there to be saved or cancelled, so the button cannot start a new
    // import over them.
    a->BtnImportaXML->setEnabled(false);
}

} // namespace stock::xml_import

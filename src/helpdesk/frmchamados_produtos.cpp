// The first tab's product lines and attachments.
#include "frmchamados.h"

#include "abertura.h"
#include "anexos.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "schema/larguras.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/perguntas.h"
#include "widgets/pesquisasprontas.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <functional>

namespace helpdesk {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_PRODUTOS = QStringLiteral("Atenção");

// Blanks around the number are ignored; text that is no number gives none, and the callers choose
// between refusing it and counting it as zero.
std::optional<core::Decimal> numeroDigitado(const QString& texto) { return core::Decimal::le(texto.trimmed()); }

// An input box asked again while its answer is refused and the operator wants
// to correct it; none when the operator gives up.
std::optional<QString> pedeAteAceitar(QWidget* pai, const QString& titulo, const QString& pergunta,
                                      const QString& proposta, const QString& recusa,
                                      const std::function<bool(const QString&)>& aceita)
{
    // A cancelled box counts as an empty answer, so both lead to the question whether to correct.
    // Each round offers the original proposal again, not the answer that was refused.
    for (;;) {
        const std::optional<QString> r = platform::interaction().input(pai, {titulo, pergunta, proposta});
        const QString texto = r.value_or(QString()).trimmed();
        if (!texto.isEmpty() && aceita(texto))
            return texto;
        if (!platform::perguntaSimNao(pai, recusa, TITULO_PRODUTOS, Button::No))
            return std::nullopt;
    }
}

// A quantity divides the total: zero is refused with the other invalid answers.
bool quantidadeAceita(const QString& t)
{
    const auto n = numeroDigitado(t);
    return n && !n->ehZero();
}

// Zero passes here, unlike in quantidadeAceita: a unit price or a total is never used as a
// divisor.
bool numeroAceito(const QString& t) { return numeroDigitado(t).has_value(); }

// Leaves out the heading rows and the spare last row: Rows() at 4 with one fixed row means two
// products.
int linhasDaGradeProdutos(const core::Grade* g) { return g->Rows() - g->FixedRows() - 1; }

} // namespace

// ---- Product lines -------------------------------------------------------------------

void FRMCHAMADOS::adicionaProdutos()
{
    // Each round adds one product, until the search comes back empty, an answer is given up or the
    // operator wants no more. Lines go into the grid only; SalvaChamado reads them from there when
    // the call is saved.
    for (;;) {
        const QString produto = core::PesquisaProdutoAtivo();
        if (produto.isEmpty())
            return;
        const core::Registros rs = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT PROD_NOME, PROD_PRECOVENDA, PROD_FORNECEDORES FROM PRODUTOS WHERE PROD_CODIGO = ?"),
            {produto});
        if (rs.eof())
            return;
        const auto cancela = [this] {
            platform::aviso(this, QStringLiteral("Seleção de produto cancelada"), Icon::Critical, TITULO_PRODUTOS);
        };
        // The quantity is asked first because the proposed total and the unit price both depend on
        // it.
        const auto quantidade =
            pedeAteAceitar(this, QStringLiteral("Quantidade"), QStringLiteral("Digite a quantidade do produto selecionado"),
                           QStringLiteral("1"), QStringLiteral("Quantidade não digitada ou invalida, deseja verificar ?"),
                           quantidadeAceita);
        if (!quantidade)
            return cancela();
        // A long description is cut to the column's declared width without a message. A width of
        // zero or less means unknown, and then nothing is cut.
        const int largura = schema::LarguraDeclarada(QStringLiteral("PRODUTOS_CHAMADO"), QStringLiteral("prodch_dsc"));
        auto descricao = pedeAteAceitar(this, QStringLiteral("Descricao"), QStringLiteral("Digite a descricao do produto selecionado"),
                                        rs.texto(0), QStringLiteral("Descricao não digitada ou invalida, deseja verificar ?"),
                                        [](const QString&) { return true; });
        if (!descricao)
            return cancela();
        if (largura > 0)
            *descricao = descricao->left(largura);
        // Can be read directly, since quantidadeAceita let through only a non-zero number.
        const core::Decimal qtd = *numeroDigitado(*quantidade);
        // A product without a readable price counts as zero, so the proposed total is zero and the
        // operator types the real one.
        const core::Decimal preco = core::NumeroDoValor(rs.campo(1)).value_or(core::Decimal());
        // The price in the register only makes the proposal; what the operator types is what
        // counts. For 3 units at 10.00 the box offers 30.00, and 27 may be typed instead.
        const auto totalTexto = pedeAteAceitar(
            this, QStringLiteral("Total"), QStringLiteral("Digite o valor total do(s) produto(s) selecionado(s)"),
            (qtd * preco).formata(2, false),
            QStringLiteral("Total do(s) produto(s) não digitado ou invalido, deseja verificar ?"), numeroAceito);
        if (!totalTexto)
            return cancela();
        const core::Decimal total = *numeroDigitado(*totalTexto);
        if (!platform::perguntaSimNao(this,
                                      QStringLiteral("Você confirma a seleção de ") + *quantidade + u' ' + *descricao
                                          + QStringLiteral(" no valor de ") + total.formata(2, false) + QStringLiteral(" ?"),
                                      TITULO_PRODUTOS, Button::No))
            return;
        // The cells are queued one by one and AdicionaLinhaGrid then places them as one row, so
        // their order must be that of the grid's columns. The item number is the count of lines
        // plus one, with two digits: the first product gets 01.
        core::AdicionaCelulaGrid(QString::number(linhasDaGradeProdutos(GRIDPRODUTOS) + 1).rightJustified(2, u'0'));
        core::AdicionaCelulaGrid(produto);
        core::AdicionaCelulaGrid(*descricao);
        // The unit price follows from the total typed, not from the register: 27 for 3 units gives
        // 9.00. It is rounded to two decimals while the total is kept, so 10.00 for 3 units shows
        // 3.33 beside 10.00.
        core::AdicionaCelulaGrid((total / qtd).formata(2, false));
        core::AdicionaCelulaGrid(*quantidade);
        core::AdicionaCelulaGrid(total.formata(2, false));
        core::AdicionaCelulaGrid(rs.texto(2));
        core::AdicionaLinhaGrid(GRIDPRODUTOS, GRIDPRODUTOS->Rows() - 1);
        recalculaTotal();
        if (!platform::perguntaSimNao(this, QStringLiteral("Deseja adicionar mais algum item ?"), TITULO_PRODUTOS,
                                      Button::No, Icon::Critical)) {
            CMDSALVAR->setFocus();
            return;
        }
    }
}

// Adds the TOTAL cells again from the start, so it must be called after each change to the lines.
// The cells are read back as text; one that does not read as a number adds nothing.
void FRMCHAMADOS::recalculaTotal()
{
    core::Decimal soma;
    for (int r = GRIDPRODUTOS->FixedRows(); r < GRIDPRODUTOS->Rows() - 1; ++r)
        soma += numeroDigitado(core::CelulaPorTitulo(GRIDPRODUTOS, r, QStringLiteral("TOTAL"))).value_or(core::Decimal());
    lbltotal->setText(soma.formata(2));
}

void FRMCHAMADOS::GRIDPRODUTOS_DblClick(int linha, int coluna)
{
    // Double clicks outside the product lines are ignored.
    if (!GRIDPRODUTOS->LinhaDeDados(linha))
        return;
    // The heading of the clicked column selects what may be changed. Saying yes ends the method
    // even if the new value is then given up; saying no goes on to the question about removing the
    // line, which is also what the other columns ask straight away.
    const QString titulo = GRIDPRODUTOS->TextMatrix(0, coluna).toUpper();
    const int cValor = core::ColunaPorTitulo(GRIDPRODUTOS, QStringLiteral("VALOR")).toInt();
    const int cQtd = core::ColunaPorTitulo(GRIDPRODUTOS, QStringLiteral("QTD")).toInt();
    const int cTotal = core::ColunaPorTitulo(GRIDPRODUTOS, QStringLiteral("TOTAL")).toInt();
    const QString celula = GRIDPRODUTOS->TextMatrix(linha, coluna);
    const QString recusaValor = QStringLiteral("Total não digitada ou invalido, deseja verificar ?");
    const auto pergunta = [this](const QString& texto) {
        return platform::perguntaSimNao(this, texto, TITULO_PRODUTOS, Button::No);
    };
    // A number from another cell of the same line; a cell that cannot be read counts as zero.
    const auto celulaNumero = [this, linha](int c) {
        return numeroDigitado(GRIDPRODUTOS->TextMatrix(linha, c)).value_or(core::Decimal());
    };

    if (titulo == u"DESCRICAO") {
        if (pergunta(QStringLiteral("Deseja alterar a descrição do item selecionado ?"))) {
            const auto d = pedeAteAceitar(this, QStringLiteral("Descrição"), QStringLiteral("Digite a descrição do item selecionado"),
                                          celula, QStringLiteral("Descrição não digitada ou invalida, deseja verificar ?"),
                                          [](const QString&) { return true; });
            if (d) {
                const int largura = schema::LarguraDeclarada(QStringLiteral("PRODUTOS_CHAMADO"), QStringLiteral("prodch_dsc"));
                GRIDPRODUTOS->setTextMatrix(linha, coluna, largura > 0 ? d->left(largura) : *d);
            }
            return;
        }
    } else if (titulo == u"VALOR") {
        if (pergunta(QStringLiteral("Deseja alterar o valor unitario do item selecionado ?"))) {
            if (const auto v = pedeAteAceitar(this, QStringLiteral("Valor"), QStringLiteral("Digite o valor unitario do item selecionado"),
                                              celula, recusaValor, numeroAceito)) {
                const core::Decimal valor = *numeroDigitado(*v);
                GRIDPRODUTOS->setTextMatrix(linha, cValor, valor.formata(2, false));
                // Price, quantity and total are kept in step: a new price keeps the quantity and
                // changes the total. A price of 5.00 with quantity 3 gives 15.00.
                GRIDPRODUTOS->setTextMatrix(linha, cTotal, (valor * celulaNumero(cQtd)).formata(2, false));
                recalculaTotal();
            }
            return;
        }
    } else if (titulo == u"QTD") {
        if (pergunta(QStringLiteral("Deseja alterar a quantidade do item selecionado ?"))) {
            if (const auto q = pedeAteAceitar(this, QStringLiteral("Quantidade"), QStringLiteral("Digite a quantidade do item selecionado"),
                                              celula, recusaValor, quantidadeAceita)) {
                // The quantity stays as typed, and the total is worked out from the unit price: at
                // 9.00 each, changing 3 to 4 gives 36.00.
                GRIDPRODUTOS->setTextMatrix(linha, cQtd, *q);
                GRIDPRODUTOS->setTextMatrix(linha, cTotal, (*numeroDigitado(*q) * celulaNumero(cValor)).formata(2, false));
                recalculaTotal();
            }
            return;
        }
    } else if (titulo == u"TOTAL") {
        if (pergunta(QStringLiteral("Deseja alterar o total do item selecionado ?"))) {
            if (const auto t = pedeAteAceitar(this, QStringLiteral("Total"), QStringLiteral("Digite o total do item selecionado"),
                                              celula, recusaValor, numeroAceito)) {
                const core::Decimal total = *numeroDigitado(*t);
                const core::Decimal qtd = celulaNumero(cQtd);
                GRIDPRODUTOS->setTextMatrix(linha, cTotal, total.formata(2, false));
                // A new total keeps the quantity and changes the unit price: 24.00 for 3 gives
                // 8.00. When the quantity is zero or unreadable there is nothing to divide by, and
                // the price stays as it was.
                if (!qtd.ehZero())
                    GRIDPRODUTOS->setTextMatrix(linha, cValor, (total / qtd).formata(2, false));
                recalculaTotal();
            }
            return;
        }
    }
    // Reached from the four editable columns after a no, and from the others directly.
    if (pergunta(QStringLiteral("Deseja remover o produto selecionado ?"))) {
        GRIDPRODUTOS->RemoveItem(linha);
        recalculaTotal();
    }
}

// ---- Attachments ---------------------------------------------------------------------

bool FRMCHAMADOS::lstFiles_Arrasto(QEvent* evento)
{
    // True means the event was dealt with here, even when the drag was turned down; false leaves
    // other events to the usual handling.
    switch (evento->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // One cast serves both events, because Qt derives the drag-enter event from the drag-move
        // event.
        auto* e = static_cast<QDragMoveEvent*>(evento);
        if (e->mimeData() && e->mimeData()->hasUrls()) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(evento);
        if (!e->mimeData() || !e->mimeData()->hasUrls()) {
            e->ignore();
            return true;
        }
        // The drop is declared a copy, so the program the files come from does not take it as a
        // move and remove its own.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        const QList<QUrl> urls = e->mimeData()->urls();
        for (const QUrl& url : urls) {
            // Links that do not point to a local file are passed over without a message.
            if (!url.isLocalFile())
                continue;
            const QString caminho = QDir::toNativeSeparators(url.toLocalFile());
            const QFileInfo info(url.toLocalFile());
            if (info.isDir()) {
                // A folder is listed with its own prefix instead of being refused at once;
                // CMDSALVAR_Click does not save while such an entry is there.
                lstFiles->addItem(ENTRADA_PASTA + caminho);
                continue;
            }
            // A refused file is reported and left out, and the other files of the same drop are
            // still handled.
            if (const auto recusa = RecusaDoAnexo(url.toLocalFile())) {
                platform::aviso(this, *recusa, Icon::Critical, QStringLiteral("Atenção"));
                continue;
            }
            lstFiles->addItem(ENTRADA_ARQUIVO + caminho);
        }
        return true;
    }
    default:
        return false;
    }
}

void FRMCHAMADOS::lstFiles_DblClick(QListWidgetItem* entrada)
{
    if (!entrada)
        return;
    // The text is copied first, because the entry itself is deleted further down.
    const QString texto = entrada->text();
    // These two prefixes mark entries not yet saved with the call. They are dropped from the list
    // without a question, as there is nothing stored to open or remove.
    if (texto.startsWith(QStringLiteral("Diretorio:")) || texto.startsWith(QStringLiteral("Arquivo..:"))) {
        // takeItem only detaches the entry from the list and passes its ownership to the caller,
        // so it has to be deleted here.
        delete lstFiles->takeItem(lstFiles->row(entrada));
        return;
    }
    const QString resposta = core::Pergunta2Opcoes(QStringLiteral("ABRIR"), QStringLiteral("REMOVER"),
                                                   QStringLiteral("AÇÃO: "), QStringLiteral("5000"), QStringLiteral("2500"));
    if (resposta == u"1") {
        abreAnexo(texto);
    } else if (resposta == u"2") {
        // The removal is only noted in m_anexosRemovidos; GravaAnexos passes it on with the next
        // save. Until then the stored attachment stays as it is.
        if (const auto item = ItemDaEntrada(texto))
            m_anexosRemovidos << *item;
        delete lstFiles->takeItem(lstFiles->row(entrada));
    }
}

// Reads the stored attachment, writes it to the temporary folder of this run and opens that copy,
// so changes made there do not reach the stored attachment from here.
void FRMCHAMADOS::abreAnexo(const QString& entrada)
{
    const auto item = ItemDaEntrada(entrada);
    const auto codigo = core::InteiroDigitado(TXTCODIGO->text().trimmed());
    std::optional<AnexoGravado> anexo;
    // Both the item number in the entry and the call's code are needed to find it. If one is
    // missing, or nothing is found, the same message below is shown.
    if (item && codigo)
        anexo = LeAnexoChamado(codigoEmpresa(), *codigo, *item);
    if (!anexo) {
        platform::aviso(this, QStringLiteral("Arquivo não localizado."), Icon::Critical, QStringLiteral("Atenção"));
        return;
    }
    // An empty path is how a failed write is reported.
    const QString caminho = EscreveAnexoAberto(CaminhoDaEntrada(entrada), anexo->dados);
    if (caminho.isEmpty()) {
        platform::aviso(this, QStringLiteral("Não foi possível gravar o arquivo na pasta temporária."), Icon::Critical,
                        QStringLiteral("Atenção"));
        return;
    }
    const QString pasta = QDir::toNativeSeparators(PastaAnexosDaExecucao());
    platform::abreComProgramaPadrao(caminho, pasta);
    // The folder is opened as well as the file, so the operator can reach the copy directly.
    platform::abreComProgramaPadrao(pasta, pasta);
    platform::aviso(this, QStringLiteral("Arquivo gerado em :\n") + caminho, Icon::Information, QStringLiteral("Atenção"));
}

// Passed by SalvaChamado as a callback into the write of the call, so that it runs within the same
// ExecutaGravacao. It hands over all entries, stored and new alike, as plain text together with
// the noted removals.
void FRMCHAMADOS::GravaAnexos(const QString& empresa, qlonglong codigo)
{
    QStringList entradas;
    for (int i = 0; i < lstFiles->count(); ++i)
        entradas << lstFiles->item(i)->text();
    GravaAnexosChamado(empresa, codigo, entradas, m_anexosRemovidos);
}

} // namespace helpdesk

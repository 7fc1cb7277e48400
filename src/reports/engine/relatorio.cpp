/*
 * Turns a layout and its rows into pages and sends them to a PDF, a printer, a preview window, a
 * page count or a spreadsheet. An output method takes a fresh copy of the layout from iniciado(),
 * fills an Alvo with a painter or callbacks, and hands both to Execucao, which walks the rows and
 * decides the breaks. Elements of that copy carry the run's state: values are written into them,
 * hooks alter them, and then they are drawn. Coordinates stay in twips, and the painter's scale
 * adapts them to the device. Faults travel as exceptions, so each output undoes its partial work
 * before passing them on.
 */
#include "relatorio.h"

#include "codigobarras.h"

#include "core/conversoes.h"

#include "platform/caminhos.h"
#include "platform/interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <exception>
#include <map>

namespace reports {

namespace {

// Takes the low byte as red, so 16711680 (0xFF0000) gives red 0, green 0, blue 255.
QColor corVb(int n)
{
    return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
}

QFont fonteQt(const Fonte& f)
{
    QFont q(f.nome);
    // The size is in pixels because the painter is scaled until one unit is a twip: 10 points
    // become 200 units on any device. The floor of 1 keeps a zero size valid for Qt.
    q.setPixelSize(std::max(1, int(std::lround(f.tamanho * 20))));   // twips: 20 per point
    q.setBold(f.negrito);
    q.setItalic(f.italico);
    q.setUnderline(f.sublinhado);
    return q;
}


// Margins are zero here because Execucao adds the layout's margins to the coordinates itself;
// giving them to Qt as well would shift the content twice.
QPageLayout paginaQt(const PaginaLayout& p)
{
    return QPageLayout(p.tamanho(), p.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

class DestinoImpressaoReal final : public DestinoImpressao {
public:
    // Returns null for a name the system does not know, which Relatorio::imprime turns into an
    // error naming the printer.
    std::unique_ptr<QPrinter> impressora(const QString& nome) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(nome);
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
};

DestinoImpressaoReal g_destinoReal;
// Not owned: the substitute must stay alive while it is installed. Null selects g_destinoReal.
DestinoImpressao* g_destino = nullptr;

} // namespace

// Passing null brings the real printers back.
void instalaDestinoImpressao(DestinoImpressao* substituto) { g_destino = substituto; }

// What one run sends its pages to.
struct Alvo {
    QPainter* pintor = nullptr;           // null: nothing is drawn (spreadsheet)
    // Called from the second page on, since the painter already starts on the first. May be empty,
    // as when pages are only counted.
    std::function<void()> novaPagina;
    std::function<void(Layout&, int linha)> detalhe;   // after each printed detail
};

// One run of a layout over the rows, page by page.
class Execucao {
public:
    // Keeps references to the report, layout and target, and pointers to the layout's elements, so
    // all must outlive the run. Hooks may change elements but must not add or remove any: a
    // reallocated list would leave these pointers dangling.
    Execucao(const Relatorio& r, Layout& layout, Alvo& alvo)
        : m_rel(r)
        , m_l(layout)
        , m_alvo(alvo)
        , m_regs(r.m_registros)
    {
        for (Secao* s : m_l.secoes())
            for (Elemento& e : s->elementos) {
                if (!e.nome.isEmpty())
                    m_nomes.insert(e.nome, &e);
                if (e.tipo == TipoElemento::Soma || e.tipo == TipoElemento::Contador)
                    m_agregados.push_back(&e);
                if (e.tipo == TipoElemento::Grafico)
                    m_graficos.push_back(&e);
            }
        const PaginaLayout& p = m_l.pagina;
        m_topo = p.margens.superior;
        // Lowest point the body may reach. The page footer's height is reserved on each page even
        // if a hook hides it: a page of 16838 twips, a margin of 720 and a footer of 400 give
        // 15718.
        m_limite = p.alturaPagina() - p.margens.inferior - (m_l.rodapePagina.existe ? m_l.rodapePagina.altura : 0);
        // A layout without data ignores any rows present, so the row loop does not run for it.
        m_linhas = m_l.semDados ? 0 : m_regs.quantidade();
    }

    int executa()
    {
        if (QPainter* p = m_alvo.pintor) {
            // There are 1440 twips to an inch: a 1440 dpi PDF gets scale 1, a 600 dpi printer
            // about 0.417. This must come before the first page, whose headers are drawn at once.
            const double escala = p->device()->logicalDpiX() / 1440.0;
            p->scale(escala, p->device()->logicalDpiY() / 1440.0);
        }
        // Row -1 stands for "no row" throughout the run: bound values come out null.
        iniciaPagina(m_linhas > 0 ? 0 : -1);
        const int grupos = int(m_l.grupos.size());
        if (m_l.semDados) {
            imprime(m_l.detalhe, -1, true);
        }
        for (int i = 0; i < m_linhas; ++i) {
            // Index of the outermost group that changed. Row 0 keeps 0, so every group opens; an
            // unchanged key gives the number of groups, so neither loop below runs. With three
            // groups and a change in group 1, footers 2 and 1 print, then headers 1 and 2.
            int quebra = 0;
            if (i > 0) {
                quebra = grupos;
                for (int g = 0; g < grupos; ++g)
                    if (chave(g, i) != chave(g, i - 1)) {
                        quebra = g;
                        break;
                    }
                // Footers close from the innermost outwards and use the previous row, the last of
                // the closing group. They must print before zera and acumula, or their totals
                // would be lost or include the new row.
                for (int g = grupos - 1; g >= quebra; --g)
                    imprime(m_l.grupos[g].rodape, i - 1);
            }
            for (int g = quebra; g < grupos; ++g) {
                // Cleared before the header, so a sum of this group placed in its own header
                // prints as zero.
                zera(m_l.grupos[g].nome);
                imprime(m_l.grupos[g].cabecalho, i);
            }
            // The row is added before it prints, so a counter shows 1 on its first detail.
            // quebraPagina relies on this when it takes the row back out of the page sums.
            acumula(i);
            imprime(m_l.detalhe, i, true);
        }
        // Becomes -1 when there are no rows; the group and report footers still print, with null
        // bound values.
        const int ultima = m_linhas - 1;
        for (int g = grupos - 1; g >= 0; --g)
            imprime(m_l.grupos[g].rodape, ultima);
        imprime(m_l.rodapeRelatorio, ultima);
        terminaPagina();
        return m_pagina;
    }

private:
    // Joins the values of this group and the groups outside it, so an outer change also breaks the
    // inner groups even if their own value repeats.
    QString chave(int g, int linha)
    {
        QString k;
        for (int n = 0; n <= g; ++n) {
            const QString& c = m_l.grupos[n].campo;
            // A group without a column has the same key as the group outside it, so it reopens
            // only when an outer one breaks.
            if (c.isEmpty())
                continue;
            const QVariant v = m_regs.linha(linha).value(coluna(c));
            // The separator keeps "ab" + "c" apart from "a" + "bc", and the marker keeps a null
            // apart from an empty string.
            k += (v.isNull() ? QStringLiteral("\x01") : v.toString()) + QChar(0x1F);
        }
        return k;
    }

    int coluna(const QString& nome)
    {
        // falha throws, so callers never receive a negative index.
        const int i = m_regs.indiceColuna(nome);
        if (i < 0)
            m_rel.falha(QObject::tr("o campo \"%1\" não está nos dados").arg(nome));
        return i;
    }

    QVariant valor(int linha, const QString& nome)
    {
        // Returns before the column lookup, so a layout without data may name columns that do not
        // exist.
        if (linha < 0)
            return {};
        return m_regs.linha(linha).value(coluna(nome));
    }

    // Restarts what belongs to one scope. It is called for "pagina" and for group names but not
    // for "relatorio", whose totals therefore run from the first row to the last.
    void zera(const QString& escopo)
    {
        for (Elemento* e : m_agregados)
            if (e->escopo == escopo) {
                m_somas[e] = core::Decimal();
                m_contas[e] = 0;
            }
        // Charts without a label column are filled by hooks, so their bars are left alone.
        for (Elemento* e : m_graficos)
            if (e->escopo == escopo && !e->campoRotulo.isEmpty())
                e->barras.clear();
    }

    // sinal -1 takes a row back out of the page sums (it moved to the next page).
    void acumula(int linha, bool soPagina = false, int sinal = 1)
    {
        // Adds one row to the aggregates of every scope at once; zera is what limits each to its
        // group or page.
        for (Elemento* e : m_agregados) {
            if (soPagina && e->escopo != u"pagina")
                continue;
            m_contas[e] += sinal;
            // A value that quantiaDe cannot read as a number leaves the sum as it was, while the
            // count above still moves.
            if (e->tipo == TipoElemento::Soma)
                if (const auto q = quantiaDe(valor(linha, e->campo)))
                    m_somas[e] += sinal < 0 ? -*q : *q;
        }
        if (soPagina)
            return;
        for (Elemento* e : m_graficos) {
            if (e->campoRotulo.isEmpty())
                continue;
            const QVariant v = valor(linha, e->campoValor);
            const auto q = quantiaDe(v);
            // With omiteZero, a value that is not a number is dropped like a zero. Without it,
            // such a value makes a bar of height 0.
            if (e->omiteZero && (!q || q->ehZero()))
                continue;
            QString rotulo = core::NuloParaVazio(valor(linha, e->campoRotulo));
            if (e->rotuloMaximo > 0)
                rotulo = rotulo.left(e->rotuloMaximo);
            e->barras << Barra {rotulo, core::NuloParaVazio(v), q ? q->paraDouble() : 0.0};
        }
    }

    // Bound fields, sums, counters and page numbers take their values for this print.
    void preenche(Secao& s, int linha)
    {
        // Overwrites the text of bound elements at each print, so a hook's change to them lasts
        // for that print only. Labels, and fields with no column, keep what a hook gave them.
        for (Elemento& e : s.elementos) {
            switch (e.tipo) {
            case TipoElemento::Campo:
                if (!e.campo.isEmpty())
                    e.texto = e.prefixo + e.formato.aplica(valor(linha, e.campo)) + e.sufixo;
                break;
            case TipoElemento::Contador:
                // The map creates missing entries as 0, so a counter in the report header prints 0
                // before any row has been added.
                e.texto = e.prefixo + (e.formato.tipo() == Formato::Tipo::Numero
                                           ? e.formato.aplica(core::Decimal(qlonglong(m_contas[&e])))
                                           : QString::number(m_contas[&e])) + e.sufixo;
                break;
            case TipoElemento::Soma:
                e.texto = e.prefixo + e.formato.aplica(m_somas[&e]) + e.sufixo;
                break;
            case TipoElemento::NumeroPagina:
                e.texto = e.prefixo + QString::number(m_pagina) + e.sufixo;
                break;
            case TipoElemento::Imagem:
                if (!e.campo.isEmpty())
                    e.imagem = imagemDaColuna(valor(linha, e.campo));
                break;
            case TipoElemento::CodigoBarras:
                if (!e.campo.isEmpty())
                    e.texto = core::NuloParaVazio(valor(linha, e.campo)).trimmed();
                break;
            default:
                break;
            }
        }
    }

    static QImage imagemDaColuna(const QVariant& v)
    {
        if (v.isNull())
            return {};
        // Bytes are first tried as an encoded image; if that fails they go on to be read as a file
        // path.
        if (v.typeId() == QMetaType::QByteArray) {
            QImage img;
            if (img.loadFromData(v.toByteArray()))
                return img;
        }
        QString caminho = v.toString().trimmed();
        if (caminho.isEmpty())
            return {};
        // A colon in second place marks a path with a drive letter, such as "C:", which the
        // platform layer translates.
        if (caminho.size() > 1 && caminho[1] == u':')
            caminho = platform::caminho(caminho);
        // A missing file gives a null image, which desenha skips, so the run goes on without the
        // picture.
        return QFileInfo::exists(caminho) ? QImage(caminho) : QImage();
    }

    // Fills the values first and calls the section's hook last, so the hook sees the text about to
    // print and has the final word on it.
    void formata(Secao& s, int linha)
    {
        preenche(s, linha);
        const auto gancho = m_rel.m_ganchos.constFind(s.nome);
        if (gancho == m_rel.m_ganchos.cend())
            return;
        Formatacao f;
        f.m_layout = &m_l;
        f.m_secao = &s;
        // The hook gets a cursor of its own, reset on each call, so moving it does not disturb the
        // row loop.
        m_cursor = m_regs;
        if (linha >= 0)
            m_cursor.posiciona(linha);
        else
            m_cursor.posiciona(m_cursor.quantidade());
        // These pointers lead into the run, so a hook must not keep the Formatacao after it
        // returns.
        f.m_registros = &m_cursor;
        f.m_nomes = &m_nomes;
        f.m_pagina = m_pagina;
        f.m_linha = linha;
        (*gancho)(f);
    }

    void imprime(Secao& s, int linha, bool detalhe = false)
    {
        if (!s.existe)
            return;
        // A break asked for by the previous section waits until another section follows, so one
        // requested by the last section adds no blank page.
        if (m_quebraPendente) {
            m_quebraPendente = false;
            quebraPagina(linha, detalhe);
        }
        // Formatting comes before the visibility and height tests because the hook may change
        // both.
        formata(s, linha);
        if (!s.visivel)
            return;
        // True once something has been printed below the page's headers. Without this test, a
        // section taller than the body, or a first section with NovaPagina::Antes, would leave an
        // empty page behind.
        const bool corpoUsado = m_y > m_inicioCorpo;
        // A section that ends exactly on the limit still fits: with a limit of 15000, a height of
        // 600 stays at 14400 and moves at 14500.
        if (corpoUsado && (s.novaPagina == NovaPagina::Antes || m_y + s.altura > m_limite)) {
            quebraPagina(linha, detalhe);
            // The section was formatted with the old page's number. Only the numbers are renewed;
            // the hook does not run a second time for the same print.
            preenchePaginas(s);
        }
        desenha(s, m_y);
        m_y += s.altura;
        // Set after any break, so the footer of the page just closed still used the last row
        // printed there.
        if (linha >= 0)
            m_ultimaImpressa = linha;
        // Hidden details returned earlier and do not get here, so they make no spreadsheet row.
        if (detalhe && m_alvo.detalhe)
            m_alvo.detalhe(m_l, linha);
        if (s.novaPagina == NovaPagina::Depois)
            m_quebraPendente = true;
    }

    void preenchePaginas(Secao& s)
    {
        for (Elemento& e : s.elementos)
            if (e.tipo == TipoElemento::NumeroPagina)
                e.texto = e.prefixo + QString::number(m_pagina) + e.sufixo;
    }

    void quebraPagina(int linha, bool detalhe)
    {
        // The row was already added but will print on the next page. With a page sum of 100 that
        // includes its 30, the footer prints 70; iniciaPagina clears the sum and the row goes back
        // in, so the new page starts at 30.
        if (detalhe && linha >= 0)
            acumula(linha, true, -1);
        terminaPagina();
        iniciaPagina(linha);
        // The row that moved to the new page belongs to that page's sums.
        if (detalhe && linha >= 0)
            acumula(linha, true, 1);
    }

    // Opens a page in a fixed order: device page, number, page sums, background, headers. The
    // number and sums must be ready before the headers are formatted, and the background must be
    // drawn first to lie underneath.
    void iniciaPagina(int linha)
    {
        if (m_pagina > 0 && m_alvo.novaPagina)
            m_alvo.novaPagina();
        ++m_pagina;
        zera(QStringLiteral("pagina"));
        m_y = m_topo;
        if (m_alvo.pintor && m_l.fundo) {
            const Fundo& f = *m_l.fundo;
            // Measured from the paper's corner, not the margin. A zero size reaches to the far
            // edge, so x = 1000 on a page 11906 wide gives 10906.
            const QRectF r(f.x, f.y, f.largura > 0 ? f.largura : m_l.pagina.larguraPagina() - f.x,
                           f.altura > 0 ? f.altura : m_l.pagina.alturaPagina() - f.y);
            m_alvo.pintor->drawImage(r, f.imagem);
        }
        if (m_pagina == 1 && m_l.cabecalhoRelatorio.existe) {
            formata(m_l.cabecalhoRelatorio, linha);
            if (m_l.cabecalhoRelatorio.visivel) {
                desenha(m_l.cabecalhoRelatorio, m_y);
                m_y += m_l.cabecalhoRelatorio.altura;
            }
        }
        if (m_l.cabecalhoPagina.existe) {
            formata(m_l.cabecalhoPagina, linha);
            if (m_l.cabecalhoPagina.visivel) {
                desenha(m_l.cabecalhoPagina, m_y);
                m_y += m_l.cabecalhoPagina.altura;
            }
        }
        // imprime compares m_y with this to tell whether the body is still empty.
        m_inicioCorpo = m_y;
        m_ultimaLinha = linha;
    }

    // Draws the footer at a fixed place above the bottom margin, in the strip m_limite kept free,
    // whatever height the body reached.
    void terminaPagina()
    {
        if (m_l.rodapePagina.existe) {
            // Until a section with a row has been printed, the row that opened the page is used.
            formata(m_l.rodapePagina, m_ultimaImpressa >= 0 ? m_ultimaImpressa : m_ultimaLinha);
            if (m_l.rodapePagina.visivel)
                desenha(m_l.rodapePagina, m_l.pagina.alturaPagina() - m_l.pagina.margens.inferior
                                              - m_l.rodapePagina.altura);
        }
    }

    void desenha(Secao& s, int y)
    {
        QPainter* p = m_alvo.pintor;
        // Only the drawing is skipped: breaks, hooks and sums run the same without a painter. An
        // invalid barcode therefore goes unreported when pages are only counted.
        if (!p)
            return;
        const int x0 = m_l.pagina.margens.esquerda;
        if (s.corFundo)
            p->fillRect(QRectF(x0, y, m_l.pagina.larguraUtil(), s.altura), corVb(*s.corFundo));
        for (Elemento& e : s.elementos) {
            if (!e.visivel)
                continue;
            const QRectF r(x0 + e.x, y + e.y, e.largura, e.altura);
            switch (e.tipo) {
            case TipoElemento::Rotulo:
            case TipoElemento::Campo:
            case TipoElemento::Contador:
            case TipoElemento::Soma:
            case TipoElemento::NumeroPagina:
                desenhaTexto(*p, e, r);
                break;
            case TipoElemento::Linha: {
                // The minimum of 1 avoids Qt's zero-width pen, which ignores the scale and draws
                // one device pixel.
                QPen caneta(corVb(e.cor), std::max(1, e.espessura));
                if (e.pontilhada)
                    caneta.setStyle(Qt::DotLine);
                p->setPen(caneta);
                // A line with no size at all runs to the right edge of the printable width: with
                // 10000 available and x = 500 it is 9500 long.
                const int largura = e.largura == 0 && e.altura == 0 ? m_l.pagina.larguraUtil() - e.x : e.largura;
                p->drawLine(QPointF(r.left(), r.top()), QPointF(r.left() + largura, r.top() + e.altura));
                break;
            }
            case TipoElemento::Caixa: {
                p->save();
                if (e.corPreenchimento)
                    p->fillRect(r, corVb(*e.corPreenchimento));
                // Zero thickness means no border, leaving just the fill, if there is one.
                if (e.espessura > 0) {
                    QPen caneta(corVb(e.cor), e.espessura);
                    if (e.pontilhada)
                        caneta.setStyle(Qt::DotLine);
                    p->setPen(caneta);
                    p->setBrush(Qt::NoBrush);
                    p->drawRect(r);
                }
                p->restore();
                break;
            }
            case TipoElemento::Imagem:
                if (!e.imagem.isNull()) {
                    QRectF alvo = r;
                    if (e.proporcional) {
                        // The image stays at the top left of its box: 400 x 200 pixels in a 1000 x
                        // 1000 box are drawn as 1000 x 500.
                        const QSizeF t = QSizeF(e.imagem.size()).scaled(r.size(), Qt::KeepAspectRatio);
                        alvo = QRectF(r.topLeft(), t);
                    }
                    p->drawImage(alvo, e.imagem);
                }
                break;
            case TipoElemento::CodigoBarras:
                try {
                    // Barcode drawing gets the painter and may change its font, so the remembered
                    // one is forgotten and the next text sets its own.
                    m_fonteAtual = nullptr;
                    desenhaCodigoBarras(*p, r, e.simbologia, e.texto, e.textoLegivel);
                } catch (const core::Erro& erro) {
                    // Raised again with the section and element, which the barcode code does not
                    // know.
                    m_rel.falha(QObject::tr("seção %1, elemento %2: %3").arg(s.nome, e.nome, erro.texto()));
                }
                break;
            case TipoElemento::Grafico:
                desenhaGrafico(*p, e, r);
                break;
            }
        }
    }

    // Fonts are built once per run and set only when they change: a long listing
    // draws the same few fonts hundreds of thousands of times.
    const QFont& fonte(const Fonte& f)
    {
        // The key must hold every property fonteQt uses; a new field in Fonte left out here would
        // make different fonts share one entry.
        const QString chave = f.nome + u'|' + QString::number(f.tamanho) + u'|' + QChar(u'0' + f.negrito)
                            + QChar(u'0' + f.italico) + QChar(u'0' + f.sublinhado);
        auto it = m_fontes.find(chave);
        if (it == m_fontes.end())
            it = m_fontes.insert(chave, fonteQt(f));
        return *it;
    }

    void desenhaTexto(QPainter& p, const Elemento& e, const QRectF& r)
    {
        // Painted before the empty-text test, so an empty field still shows its background.
        if (e.corFundo)
            p.fillRect(r, corVb(*e.corFundo));
        if (e.texto.isEmpty())
            return;
        const QFont& f = fonte(e.fonte);
        if (&f != m_fonteAtual) {
            p.setFont(f);
            m_fonteAtual = &f;
        }
        // The style is compared too, because a dotted line may have left its pen behind.
        if (p.pen().color() != corVb(e.cor) || p.pen().style() != Qt::SolidLine)
            p.setPen(corVb(e.cor));
        int flags = Qt::AlignTop;
        flags |= e.alinhamento == Alinhamento::Direita ? Qt::AlignRight
               : e.alinhamento == Alinhamento::Centro ? Qt::AlignHCenter : Qt::AlignLeft;
        flags |= e.multilinha ? Qt::TextWordWrap : Qt::TextSingleLine;
        // An element without a size is just an anchor point: the text is aligned around it and
        // must not be clipped, or nothing would show.
        if (e.largura <= 0 || e.altura <= 0)
            p.drawText(QRectF(r.left(), r.top(), 0, 0), flags | Qt::TextDontClip, e.texto);
        else
            p.drawText(r, flags, e.texto);   // clipped to the element only when it does not fit
    }

    // Draws a frame, a title and one bar per entry, all scaled to the highest value. The painter's
    // state is saved and restored around it.
    void desenhaGrafico(QPainter& p, const Elemento& e, const QRectF& r)
    {
        m_fonteAtual = nullptr;
        p.save();
        p.setPen(QPen(corVb(e.cor), 10));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        QFont f = fonteQt(e.fonte);
        p.setFont(f);
        const double linha = QFontMetricsF(f).height();
        p.drawText(QRectF(r.left(), r.top() + 40, r.width(), linha), Qt::AlignHCenter | Qt::AlignTop, e.titulo);
        // Leaves two text lines plus 80 twips above and below the bars for the title, values and
        // labels. A box 4000 x 3000 with lines of 240 gives an area of 3760 x 1880, starting 560
        // from the top.
        const QRectF area(r.left() + 120, r.top() + 80 + linha * 2, r.width() - 240,
                          r.height() - 160 - linha * 4);
        p.drawLine(area.bottomLeft(), area.bottomRight());
        double maior = 0;
        for (const Barra& b : e.barras)
            maior = std::max(maior, b.valor);
        const int n = int(e.barras.size());
        // Guards the divisions below; if no value is above zero, neither bars nor labels are
        // drawn.
        if (n > 0 && maior > 0 && area.height() > 0) {
            const double passo = area.width() / n;
            // Each bar takes 60% of its slot, centred: four bars over 3760 have slots of 940,
            // widths of 564 and 188 free on each side.
            const double largura = passo * 0.6;
            for (int i = 0; i < n; ++i) {
                const Barra& b = e.barras[i];
                // Negative values are drawn with height 0. A value of 50 against a highest of 200
                // fills a quarter of the area.
                const double h = std::max(0.0, b.valor) / maior * area.height();
                const QRectF barra(area.left() + i * passo + (passo - largura) / 2, area.bottom() - h, largura, h);
                p.fillRect(barra, QColor(0x40, 0x60, 0xA0));
                p.drawText(QRectF(area.left() + i * passo, barra.top() - linha, passo, linha),
                           Qt::AlignHCenter | Qt::AlignBottom | Qt::TextDontClip, b.valorTexto);
                p.drawText(QRectF(area.left() + i * passo, area.bottom() + 20, passo, linha),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, b.rotulo);
            }
        }
        p.restore();
    }

    const Relatorio& m_rel;
    Layout& m_l;
    Alvo& m_alvo;
    const core::Registros& m_regs;
    core::Registros m_cursor;
    // Elements of all sections by name; when a name repeats, the last one in layout order is kept.
    QHash<QString, Elemento*> m_nomes;
    QHash<QString, QFont> m_fontes;
    // Font last set on the painter by desenhaTexto; null forces the next text to set it again.
    const QFont* m_fonteAtual = nullptr;
    std::vector<Elemento*> m_agregados;
    std::vector<Elemento*> m_graficos;
    // Keyed by the element's address in the live layout, so sums work for elements without a name.
    std::map<const Elemento*, core::Decimal> m_somas;
    std::map<const Elemento*, qint64> m_contas;
    int m_linhas = 0;
    int m_pagina = 0;
    // Top of the next section, in twips from the paper's top edge.
    int m_y = 0;
    int m_topo = 0;
    int m_limite = 0;
    int m_inicioCorpo = 0;
    int m_ultimaLinha = -1;
    int m_ultimaImpressa = -1;
    bool m_quebraPendente = false;
};

// ---------------------------------------------------------------------------

Elemento& Formatacao::elemento(const QString& nome)
{
    // Finds elements of any section, not just the one being formatted, so a hook can prepare a
    // section that prints later.
    if (Elemento* e = m_nomes->value(nome))
        return *e;
    throw ErroRelatorio(QObject::tr("Relatório %1 (arquivo %2): elemento \"%3\" inexistente")
                            .arg(m_layout->nome, m_layout->arquivo, nome));
}

QString Formatacao::texto(const QString& coluna) const
{
    // The column is checked before the end-of-rows test, so a wrong name fails even when there is
    // no current row.
    if (m_registros->indiceColuna(coluna) < 0)
        throw ErroRelatorio(QObject::tr("Relatório %1 (arquivo %2): o campo \"%3\" não está nos dados")
                                .arg(m_layout->nome, m_layout->arquivo, coluna));
    return m_registros->eof() ? QString() : m_registros->texto(coluna);
}

QVariant Formatacao::campo(const QString& coluna) const
{
    if (m_registros->indiceColuna(coluna) < 0)
        throw ErroRelatorio(QObject::tr("Relatório %1 (arquivo %2): o campo \"%3\" não está nos dados")
                                .arg(m_layout->nome, m_layout->arquivo, coluna));
    // Without a current row the result is a null value, where texto gives an empty string.
    return m_registros->eof() ? QVariant() : m_registros->campo(coluna);
}

Relatorio::Relatorio(Layout layout)
    : m_layout(std::move(layout))
{
}

Relatorio Relatorio::carrega(const QString& arquivo)
{
    return Relatorio(Layout::carrega(arquivo));
}

Relatorio Relatorio::daArea(const QString& area, const QString& nome)
{
    return carrega(Layout::caminho(area, nome));
}

// Always throws; callers such as elemento have no return after it and depend on that.
void Relatorio::falha(const QString& texto) const
{
    throw ErroRelatorio(QObject::tr("Relatório %1 (arquivo %2): %3").arg(m_layout.nome, m_layout.arquivo, texto));
}

// Changes the report's own layout, so the effect reaches every later output, unlike
// Formatacao::elemento, which touches the copy of one run.
Elemento& Relatorio::elemento(const QString& nome)
{
    if (Elemento* e = m_layout.procura(nome))
        return *e;
    falha(QObject::tr("elemento \"%1\" inexistente").arg(nome));
}

// Checks the name at once, so a misspelt section fails here rather than never being called. A
// second hook for the same section replaces the first.
void Relatorio::aoFormatar(const QString& secao, Gancho gancho)
{
    if (!m_layout.procuraSecao(secao))
        falha(QObject::tr("seção \"%1\" inexistente").arg(secao));
    m_ganchos.insert(secao, std::move(gancho));
}

// Asks whether there is something to print and, if not, tells the user, unless the layout's
// message is empty. Outputs call it first and return false without touching their target.
bool Relatorio::temDados(QWidget* pai) const
{
    if (m_layout.semDados || !m_registros.vazio())
        return true;
    if (!m_layout.mensagemVazio.isEmpty())
        platform::aviso(pai, m_layout.mensagemVazio, platform::Icon::Information, m_layout.tituloVazio);
    return false;
}

// Looks up every column the layout names before any output starts, so a wrong name does not
// surface halfway through the pages. Layouts without data are exempt because they read no rows.
void Relatorio::confereColunas(Layout& layout) const
{
    if (layout.semDados)
        return;
    auto confere = [&](const QString& coluna, const QString& onde) {
        if (!coluna.isEmpty() && m_registros.indiceColuna(coluna) < 0)
            falha(QObject::tr("%1: o campo \"%2\" não está nos dados").arg(onde, coluna));
    };
    for (const Grupo& g : layout.grupos)
        confere(g.campo, QObject::tr("grupo %1").arg(g.nome));
    for (Secao* s : layout.secoes())
        for (const Elemento& e : s->elementos) {
            const QString onde = QObject::tr("seção %1, elemento %2").arg(s->nome, e.nome);
            confere(e.campo, onde);
            confere(e.campoRotulo, onde);
            confere(e.campoValor, onde);
        }
}

Layout Relatorio::iniciado() const
{
    // Each run starts from a new copy, so what hooks changed in one run does not show in the next.
    Layout l = m_layout;
    // Runs before the column check, so it may still bind elements to other columns.
    if (m_inicio)
        m_inicio(l);
    confereColunas(l);
    return l;
}

bool Relatorio::geraPdf(const QString& arquivo, QWidget* pai)
{
    if (!temDados(pai))
        return false;
    Layout l = iniciado();
    // Written aside and put in place by commit, so a failed run leaves an existing file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        falha(QObject::tr("não foi possível gravar \"%1\": %2").arg(arquivo, f.errorString()));
    {
        // The writer lives in this inner block so that it is finished with the file before commit.
        QPdfWriter pdf(&f);
        // At 1440 dpi one device unit is one twip, so the run's scale is 1.
        pdf.setResolution(1440);
        pdf.setPageLayout(paginaQt(l.pagina));
        pdf.setTitle(l.nome);
        pdf.setCreator(QStringLiteral("KORVANTO"));
        QPainter pintor;
        if (!pintor.begin(&pdf))
            falha(QObject::tr("não foi possível iniciar o PDF \"%1\"").arg(arquivo));
        Alvo alvo;
        alvo.pintor = &pintor;
        alvo.novaPagina = [&pdf] { pdf.newPage(); };
        try {
            m_paginas = Execucao(*this, l, alvo).executa();
        } catch (...) {
            // The painter must end while its device still exists; the partial file is then
            // discarded and the fault goes on to the caller.
            pintor.end();
            f.cancelWriting();
            throw;
        }
        pintor.end();
    }
    if (!f.commit())
        falha(QObject::tr("não foi possível gravar \"%1\": %2").arg(arquivo, f.errorString()));
    return true;
}

bool Relatorio::imprime(QPrinter& impressora, QWidget* pai)
{
    if (!temDados(pai))
        return false;
    Layout l = iniciado();
    // Puts the origin at the paper's corner instead of the printable area, as the layout's
    // coordinates expect.
    impressora.setFullPage(true);
    impressora.setPageLayout(paginaQt(l.pagina));
    impressora.setDocName(l.nome);
    QPainter pintor;
    if (!pintor.begin(&impressora))
        falha(QObject::tr("a impressora \"%1\" não pôde iniciar a impressão").arg(impressora.printerName()));
    Alvo alvo;
    alvo.pintor = &pintor;
    alvo.novaPagina = [&impressora] { impressora.newPage(); };
    try {
        m_paginas = Execucao(*this, l, alvo).executa();
    } catch (...) {
        // Aborted before the painter ends, because ending it normally would submit the incomplete
        // job.
        impressora.abort();
        pintor.end();
        throw;
    }
    if (!pintor.end())
        falha(QObject::tr("a impressão em \"%1\" falhou").arg(impressora.printerName()));
    return true;
}

bool Relatorio::imprime(const QString& nomeImpressora, QWidget* pai)
{
    // Tested before the printer lookup, so an empty report gives its message and not a printer
    // error. The overload called below tests again, which passes silently once there are rows.
    if (!temDados(pai))
        return false;
    DestinoImpressao& destino = g_destino ? *g_destino : g_destinoReal;
    const std::unique_ptr<QPrinter> impressora = destino.impressora(nomeImpressora);
    if (!impressora)
        falha(QObject::tr("impressora \"%1\" não encontrada").arg(nomeImpressora));
    return imprime(*impressora, pai);
}

// Does a complete run without a painter, so hooks are called as in a real print. No rows gives 0
// without a message, and m_paginas is not changed.
int Relatorio::contaPaginas()
{
    if (!m_layout.semDados && m_registros.vazio())
        return 0;
    Layout l = iniciado();
    Alvo alvo;
    return Execucao(*this, l, alvo).executa();
}

bool Relatorio::escolheEImprime(QWidget* pai)
{
    if (!temDados(pai))
        return false;
    const auto escolhida = platform::interaction().choosePrinter(pai, QPrinterInfo::availablePrinterNames(),
                                                                 QPrinterInfo::defaultPrinterName());
    // Cancelling the choice returns false like an empty report; only real failures throw.
    if (!escolhida || escolhida->isEmpty())
        return false;
    return imprime(*escolhida, pai);
}

bool Relatorio::visualiza(QWidget* pai)
{
    if (!temDados(pai))
        return false;
    const Layout inicial = iniciado();     // a missing column fails before the window opens
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setFullPage(true);
    impressora.setPageLayout(paginaQt(inicial.pagina));
    impressora.setDocName(inicial.nome);
    QPrintPreviewDialog janela(&impressora, pai);
    janela.setObjectName(inicial.nome);
    // The report's own caption, never its layout file's name.
    janela.setWindowTitle(inicial.titulo.isEmpty() ? platform::programTitle() : inicial.titulo);
    // Holds the first failure while the window is open. Later paint requests then return at once,
    // and the exception is raised again after the window closes.
    std::exception_ptr falhou;
    QObject::connect(&janela, &QPrintPreviewDialog::paintRequested, &janela, [&](QPrinter* destino) {
        if (falhou)
            return;
        try {
            // The dialog may ask for the pages more than once, so each request needs its own
            // untouched layout.
            Layout l = iniciado();
            destino->setFullPage(true);
            destino->setPageLayout(paginaQt(l.pagina));
            QPainter pintor(destino);
            Alvo alvo;
            alvo.pintor = &pintor;
            alvo.novaPagina = [destino] { destino->newPage(); };
            m_paginas = Execucao(*this, l, alvo).executa();
        } catch (...) {
            falhou = std::current_exception();   // never through Qt's event loop
        }
    });
    m_resultadoVisualizacao = platform::interaction().runModal(&janela);
    if (falhou)
        std::rethrow_exception(falhou);
    // True means the preview was shown; how the window was closed is in m_resultadoVisualizacao.
    return true;
}

// Output is always in the newer format, so "vendas.xls" becomes "vendas.xlsx"; other names pass
// unchanged.
QString Relatorio::nomePlanilha(const QString& arquivo)
{
    if (arquivo.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return arquivo + u'x';
    return arquivo;
}

bool Relatorio::exportaPlanilha(const QString& nomeArquivo, QWidget* pai)
{
    if (!temDados(pai))
        return false;
    const QString arquivo = nomePlanilha(nomeArquivo);
    Layout l = iniciado();

    QList<ColunaPlanilha> colunas = l.planilha;
    // Without columns in the layout, the named fields, sums and counters of the detail are used
    // from left to right. The stable sort keeps layout order for equal x.
    if (colunas.isEmpty()) {
        QList<const Elemento*> campos;
        for (const Elemento& e : l.detalhe.elementos)
            if (e.tipo == TipoElemento::Campo || e.tipo == TipoElemento::Soma || e.tipo == TipoElemento::Contador)
                if (!e.nome.isEmpty())
                    campos << &e;
        std::stable_sort(campos.begin(), campos.end(), [](auto* a, auto* b) { return a->x < b->x; });
        for (const Elemento* e : campos)
            colunas << ColunaPlanilha {e->campo.isEmpty() ? e->nome : e->campo, e->nome};
    }

    // Created in the target's own folder so that the final rename stays within one file system.
    QTemporaryFile temporario(QFileInfo(arquivo).absoluteDir().filePath(QStringLiteral(".planilha-XXXXXX")));
    if (!temporario.open())
        falha(QObject::tr("não foi possível gravar \"%1\": %2").arg(arquivo, temporario.errorString()));
    const QByteArray caminhoTemp = QFile::encodeName(temporario.fileName());
    temporario.close();

    lxw_workbook_options opcoes {};
    // Finished rows are flushed to disk, so memory stays flat on long reports, but rows must be
    // written in increasing order.
    opcoes.constant_memory = LXW_TRUE;
    const QByteArray pastaTemp = QFile::encodeName(QDir::tempPath());
    opcoes.tmpdir = const_cast<char*>(pastaTemp.constData());
    lxw_workbook* livro = workbook_new_opt(caminhoTemp.constData(), &opcoes);
    if (!livro)
        falha(QObject::tr("não foi possível criar a planilha \"%1\"").arg(arquivo));
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    lxw_format* negrito = workbook_add_format(livro);
    format_set_bold(negrito);
    std::map<QString, lxw_format*> formatos;
    // Makes one workbook format per distinct number format instead of one per cell.
    auto formatoNumero = [&](const QString& f) {
        auto it = formatos.find(f);
        if (it == formatos.end()) {
            lxw_format* novo = workbook_add_format(livro);
            format_set_num_format(novo, f.toUtf8().constData());
            it = formatos.emplace(f, novo).first;
        }
        return it->second;
    };
    for (int c = 0; c < colunas.size(); ++c) {
        worksheet_write_string(folha, 0, lxw_col_t(c), colunas[c].titulo.toUtf8().constData(), negrito);
        // Width follows the title with a minimum of 10: a title of 20 characters gives 22.
        worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), std::max(10.0, colunas[c].titulo.size() * 1.1), nullptr);
    }

    // Row 0 holds the titles.
    lxw_row_t linhaPlanilha = 1;
    Alvo alvo;
    // Called by the run after each printed detail with its live layout, so the cells receive the
    // text as the hooks left it.
    alvo.detalhe = [&](Layout& viva, int linha) {
        for (int c = 0; c < colunas.size(); ++c) {
            if (colunas[c].elemento.isEmpty())
                continue;
            const Elemento* e = viva.procura(colunas[c].elemento);
            // Hidden or empty elements leave their cell blank.
            if (!e || !e->visivel || e->texto.isEmpty())
                continue;
            // A bound number still showing its formatted value is written as a number.
            if (e->tipo == TipoElemento::Campo && e->formato.tipo() == Formato::Tipo::Numero && linha >= 0
                && !e->campo.isEmpty()) {
                const QVariant v = m_registros.linha(linha).value(m_registros.indiceColuna(e->campo));
                const auto q = quantiaDe(v);
                // Formats the value again and compares: if a hook replaced a 5 with a dash, the
                // texts differ and the dash is written as text. Sums and counters do not enter
                // this branch and are written as text.
                if (q && e->texto == e->prefixo + e->formato.aplica(*q) + e->sufixo) {
                    worksheet_write_number(folha, linhaPlanilha, lxw_col_t(c), q->paraDouble(),
                                           formatoNumero(e->formato.texto()));
                    continue;
                }
            }
            worksheet_write_string(folha, linhaPlanilha, lxw_col_t(c), e->texto.toUtf8().constData(), nullptr);
        }
        ++linhaPlanilha;
    };
    try {
        m_paginas = Execucao(*this, l, alvo).executa();
    } catch (...) {
        // Closing also frees the workbook, so it is needed even though the file is thrown away.
        workbook_close(livro);
        QFile::remove(QFile::decodeName(caminhoTemp));
        throw;
    }
    // The workbook is freed even when closing fails, so it must not be used after this.
    if (workbook_close(livro) != LXW_NO_ERROR) {
        QFile::remove(QFile::decodeName(caminhoTemp));
        falha(QObject::tr("não foi possível gravar a planilha \"%1\"").arg(arquivo));
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(arquivo);
    if (!QFile::rename(QFile::decodeName(caminhoTemp), arquivo)) {
        QFile::remove(QFile::decodeName(caminhoTemp));
        falha(QObject::tr("não foi possível gravar a planilha \"%1\"").arg(arquivo));
    }
    return true;
}

} // namespace reports

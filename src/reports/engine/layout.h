#pragma once

#include "formato.h"

#include "core/erros.h"

#include <QImage>
#include <QList>
#include <QPageSize>
#include <QString>

#include <optional>

class QJsonObject;

namespace reports {

// A layout that cannot be used, or a run that cannot go on: the message names the
// layout (and its file) and the fault.
class ErroRelatorio : public core::Erro {
public:
    using core::Erro::Erro;
};

enum class TipoElemento { Rotulo, Campo, Contador, Soma, NumeroPagina, Linha, Caixa, Imagem, CodigoBarras, Grafico };
enum class Alinhamento { Esquerda, Centro, Direita };
enum class Simbologia { Code128, Interleaved2de5, Code39, Ean13 };
enum class NovaPagina { Nenhuma, Antes, Depois };

struct Fonte {
    QString nome = QStringLiteral("Arial");
    double tamanho = 10;     // points
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
};

struct Barra {
    QString rotulo;
    QString valorTexto;
    double valor = 0;
};

// One thing drawn in a section. Positions and sizes are twips from the section's
// top-left corner. During a run the hooks change the live copy freely (text,
// visibility, colours, image, bound column); the change lasts for the rest of the run.
struct Elemento {
    QString nome;
    TipoElemento tipo = TipoElemento::Rotulo;
    int x = 0, y = 0, largura = 0, altura = 0;
    QString texto;          // what a label, field, counter, sum or page number prints
    QString campo;          // bound column of a field, sum, image or barcode
    Formato formato;
    QString prefixo, sufixo;
    QString escopo;         // sums and counters: "relatorio", "pagina" or a group's name
    Alinhamento alinhamento = Alinhamento::Esquerda;
    Fonte fonte;
    int cor = 0x000000;     // colour numbers: red + 256 green + 65536 blue
    std::optional<int> corFundo;
    bool visivel = true;
    bool multilinha = false;
    int espessura = 15;     // lines and box borders, twips
    bool pontilhada = false;
    std::optional<int> corPreenchimento;   // boxes
    QString arquivo;        // image file
    QImage imagem;          // image to draw (from the file, the column or a hook)
    bool proporcional = true;
    Simbologia simbologia = Simbologia::Code128;
    bool textoLegivel = false;   // barcode: print its digits under the bars
    // Bar chart: one bar per detail row of the chart's scope, labelled by one column
    // and as high as another; hooks may also clear and add bars.
    QString titulo;
    QString campoRotulo;
    QString campoValor;
    int rotuloMaximo = 0;   // characters of the label kept (0: all)
    bool omiteZero = true;
    QList<Barra> barras;
};

struct Secao {
    QString nome;           // "cabecalhoRelatorio", "cabecalhoPagina", "detalhe", "rodapePagina",
                            // "rodapeRelatorio", "<grupo>.cabecalho", "<grupo>.rodape"
    bool existe = false;
    int altura = 0;
    bool visivel = true;
    std::optional<int> corFundo;
    NovaPagina novaPagina = NovaPagina::Nenhuma;
    QList<Elemento> elementos;
};

struct Grupo {
    QString nome;
    QString campo;          // empty: the group never breaks on its own (printed once per outer group)
    Secao cabecalho;
    Secao rodape;
};

struct Margens {
    int esquerda = 720, direita = 720, superior = 720, inferior = 720;   // twips
};

struct PaginaLayout {
    QPageSize::PageSizeId papel = QPageSize::A4;
    int larguraPapel = 0;   // twips, custom paper; 0: the paper's own
    int alturaPapel = 0;
    bool paisagem = false;
    int larguraImpressao = 0;   // twips; 0: the paper between the margins
    Margens margens;

    // Page size in twips with the orientation applied.
    int larguraPagina() const;
    int alturaPagina() const;
    QPageSize tamanho() const;
    int larguraUtil() const { return larguraImpressao > 0 ? larguraImpressao
                                                         : larguraPagina() - margens.esquerda - margens.direita; }
};

struct Fundo {
    QString arquivo;
    QImage imagem;
    int x = 0, y = 0, largura = 0, altura = 0;   // twips from the page corner; 0 size: the whole page
};

struct ColunaPlanilha {
    QString titulo;
    QString elemento;       // a detail element whose printed text fills the column; empty: an empty column
};

struct Layout {
    QString nome;
    QString arquivo;
    QString titulo;             // the preview window's caption; empty: the program's title
    PaginaLayout pagina;
    std::optional<Fundo> fundo;
    bool semDados = false;      // filled by code only: prints its detail once
    QString mensagemVazio = QStringLiteral("Não há informações para este solicitado.");
    QString tituloVazio = QStringLiteral("Aviso..");
    Secao cabecalhoRelatorio, cabecalhoPagina, detalhe, rodapePagina, rodapeRelatorio;
    QList<Grupo> grupos;
    QList<ColunaPlanilha> planilha;

    // Every section in layout order (report header, page header, group headers,
    // detail, group footers, page footer, report footer).
    QList<Secao*> secoes();
    Elemento* procura(const QString& nome);
    Secao* procuraSecao(const QString& nome);

    // Reads and checks a layout file; raises ErroRelatorio naming the file and the fault.
    static Layout carrega(const QString& arquivo);
    static Layout deJson(const QByteArray& json, const QString& arquivo);

    // The file of a layout of an area: ":/relatorios/<area>/<nome>.json", a resource the
    // area's library holds (its layouts live in src/reports/<area>/).
    static QString caminho(const QString& area, const QString& nome);
};

} // namespace reports

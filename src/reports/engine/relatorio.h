#pragma once

#include "layout.h"

#include "core/registros.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace reports {

// What a hook sees while a section is being formatted, just before it prints.
class Formatacao {
public:
    Secao& secao() { return *m_secao; }
    // Any element of the layout, by name (raises ErroRelatorio when there is none).
    Elemento& elemento(const QString& nome);
    // The row set positioned on the row the section shows: the current row in the
    // detail, the first row of the group in a group header, its last row in a group
    // footer, the next row to print in the page header. At the end (eof) when the
    // report has no rows.
    const core::Registros& registro() const { return *m_registros; }
    QString texto(const QString& coluna) const;
    QVariant campo(const QString& coluna) const;
    int pagina() const { return m_pagina; }       // 1 on the first page
    int linha() const { return m_linha; }         // index of the row, -1 without rows
    Layout& layout() { return *m_layout; }

private:
    friend class Execucao;
    Formatacao() = default;
    Layout* m_layout = nullptr;
    Secao* m_secao = nullptr;
    const core::Registros* m_registros = nullptr;
    const QHash<QString, Elemento*>* m_nomes = nullptr;
    int m_pagina = 0;
    int m_linha = -1;
};

using Gancho = std::function<void(Formatacao&)>;

// Where imprime(nome) draws a job: the installed printer of that name. Tests
// install a substitute that hands out a printer writing each job to a file.
class DestinoImpressao {
public:
    virtual ~DestinoImpressao() = default;
    // The printer of one job; null when no printer has that name.
    virtual std::unique_ptr<QPrinter> impressora(const QString& nome) = 0;
};
void instalaDestinoImpressao(DestinoImpressao* substituto);   // nullptr restores the real one

// One report: a layout fed a row set, with the code hooks of that report, sent to a
// modal preview, a printer, a PDF file or a spreadsheet of its detail rows.
// Pages are produced one at a time and never kept (except by the preview window),
// so a long listing costs the row set and one page.
class Relatorio {
public:
    explicit Relatorio(Layout layout);
    static Relatorio carrega(const QString& arquivo);                  // raises ErroRelatorio
    static Relatorio daArea(const QString& area, const QString& nome);  // Layout::caminho(area, nome)

    const QString& nome() const { return m_layout.nome; }
    // The layout before a run: callers set captions, texts of unbound fields
    // (emission date), page set-up, bindings. Each run starts from it again.
    Layout& layout() { return m_layout; }
    Elemento& elemento(const QString& nome);     // raises ErroRelatorio when unknown
    void defineRegistros(core::Registros registros) { m_registros = std::move(registros); }

    // Report start, before the page set-up is applied: each run gets a fresh copy.
    void aoIniciar(std::function<void(Layout&)> gancho) { m_inicio = std::move(gancho); }
    // Before each print of a section ("detalhe", "cabecalhoPagina", "<grupo>.rodape", ...).
    void aoFormatar(const QString& secao, Gancho gancho);

    // Each output shows the layout's empty-result message and returns false when the
    // row set has no rows; raises ErroRelatorio for a column the row set lacks, a
    // barcode that cannot be encoded, a file that cannot be written. A failed PDF or
    // spreadsheet leaves no file behind (an older file of that name stays as it was).
    bool visualiza(QWidget* pai = nullptr);
    bool imprime(QPrinter& impressora, QWidget* pai = nullptr);
    bool imprime(const QString& impressora, QWidget* pai = nullptr);
    // Asks for the printer through the interaction layer; false when cancelled.
    bool escolheEImprime(QWidget* pai = nullptr);
    bool geraPdf(const QString& arquivo, QWidget* pai = nullptr);
    bool exportaPlanilha(const QString& arquivo, QWidget* pai = nullptr);

    // A spreadsheet name a caller gives with the old ".xls" ending gets ".xlsx".
    static QString nomePlanilha(const QString& arquivo);

    int paginas() const { return m_paginas; }   // pages of the last run
    // How the last preview window was closed (QDialog::Accepted when the operator
    // printed from it, QDialog::Rejected when it was closed without printing).
    int resultadoVisualizacao() const { return m_resultadoVisualizacao; }
    // The pages a run would produce, hooks included, drawing nothing (for
    // "page n of N" texts set before the real run); 0 without rows.
    int contaPaginas();

private:
    friend class Execucao;
    bool temDados(QWidget* pai) const;
    Layout iniciado() const;
    void confereColunas(Layout& layout) const;
    [[noreturn]] void falha(const QString& texto) const;

    Layout m_layout;
    core::Registros m_registros;
    std::function<void(Layout&)> m_inicio;
    QHash<QString, Gancho> m_ganchos;
    int m_paginas = 0;
    int m_resultadoVisualizacao = 0;
};

} // namespace reports

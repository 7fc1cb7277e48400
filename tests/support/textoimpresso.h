/*
 * Records print jobs as tab-separated lines in a temporary file and parses them back for
 * assertions. Construction installs the channel through core::instalaCanalTexto; inicia() then
 * hands out jobs that keep a reference to it, so a job must not outlive the channel. A job tracks
 * its own font and page and tags its lines with its number. A FIM line is added when termina()
 * succeeds, and textos(), codigosBarras(), paginas() and paginasDoTrabalho() need it to accept a
 * job. Queries reread the file, so they reflect what was written up to that call.
 */
#pragma once

#include "widgets/impressaotexto.h"

#include <QFile>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>

namespace testsupport {

// The positioned-text channel of the tests: every job, page, font and text goes
// as one line to a file, read back by textos(). A printer in recusadas refuses
// its jobs at the start; the job numbered falhaAoTerminar (from 1) fails at its end.
class TextoImpresso final : public core::CanalTexto {
public:
    // One TEXTO line. trabalho is the number given by inicia(), pagina counts from 1, and negrito
    // is true when the line holds N.
    struct Texto {
        int trabalho = 0;
        QString impressora;
        int pagina = 0;
        int x = 0;
        int y = 0;
        QString fonte;
        double tamanho = 0;
        bool negrito = false;
        QString texto;
    };

    // A barcode: its box in twips and data; pdf is a file of its own where it
    // was drawn at that place on an A4 page (1 unit = 1 twip), for reading back.
    struct Barras {
        int trabalho = 0;
        QString impressora;
        int pagina = 0;
        int x = 0;
        int y = 0;
        int largura = 0;
        int altura = 0;
        // In the file pdf comes before dados, so that dados can be the last field and may contain
        // tabs.
        QString dados;
        QString pdf;
    };

    // A laid-out page handed to the job (TrabalhoImpressao::documento): its plain text.
    struct Pagina {
        int trabalho = 0;
        QString impressora;
        int pagina = 0;
        QString texto;
    };

    // Both settings are read at call time, recusadas by inicia() and falhaAoTerminar by termina(),
    // so a test may change them between jobs. The value 0 fails no job, as numbers start at 1.
    QSet<QString> recusadas;
    int falhaAoTerminar = 0;

    TextoImpresso() : m_arquivo(m_pasta.filePath(QStringLiteral("impresso.txt")))
    {
        core::instalaCanalTexto(this);
    }
    // Runs before the members are destroyed, so the channel is withdrawn while its folder and path
    // still exist.
    ~TextoImpresso() override { core::instalaCanalTexto(nullptr); }

    QString arquivo() const { return m_arquivo; }
    // Refused jobs are not counted; jobs that later fail in termina() are.
    int trabalhosIniciados() const { return m_iniciados; }

    std::unique_ptr<core::TrabalhoImpressao> inicia(const QString& impressora, const QString& documento,
                                                    QString& erro) override
    {
        // The refusal comes before the counter moves, so a refused job takes no number and writes
        // no line: if the first request is refused, the next accepted one is job 1.
        if (recusadas.contains(impressora)) {
            erro = QStringLiteral("recusada");
            return nullptr;
        }
        ++m_iniciados;
        escreve(QStringList {QStringLiteral("INICIO"), QString::number(m_iniciados), impressora, documento});
        return std::make_unique<Trabalho>(*this, m_iniciados, impressora);
    }

    // Every text printed, in order, of the jobs that ended well.
    QList<Texto> textos() const
    {
        QList<Texto> todos;
        // FIM follows the texts of its job, so texts are collected first and filtered once the
        // whole file has been read.
        QSet<int> terminados;
        QFile f(m_arquivo);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return todos;
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& l : linhas) {
            // This split keeps empty fields, so a text with an empty font name still has its size
            // in column 7. The text starts at column 9 and is joined again from there, which
            // restores tabs inside it.
            const QStringList c = l.split(u'\t');
            if (c[0] == u"FIM")
                terminados.insert(c[1].toInt());
            else if (c[0] == u"TEXTO" && c.size() >= 10)
                todos << Texto {c[1].toInt(), c[2], c[3].toInt(), c[4].toInt(), c[5].toInt(), c[6],
                                c[7].toDouble(), c[8] == u"N", c.mid(9).join(u'\t')};
        }
        QList<Texto> validos;
        for (const Texto& t : todos)
            if (terminados.contains(t.trabalho))
                validos << t;
        return validos;
    }
    // Every barcode drawn, in order, of the jobs that ended well.
    QList<Barras> codigosBarras() const
    {
        QList<Barras> todos;
        QSet<int> terminados;
        QFile f(m_arquivo);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return todos;
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& l : linhas) {
            // Columns 6 and 7 are the box size, 8 is the PDF path and the data starts at 9; the
            // last two change places to fit the member order of Barras.
            const QStringList c = l.split(u'\t');
            if (c[0] == u"FIM")
                terminados.insert(c[1].toInt());
            else if (c[0] == u"BARRAS" && c.size() >= 10)
                todos << Barras {c[1].toInt(), c[2], c[3].toInt(), c[4].toInt(), c[5].toInt(), c[6].toInt(),
                                 c[7].toInt(), c.mid(9).join(u'\t'), c[8]};
        }
        QList<Barras> validos;
        for (const Barras& b : todos)
            if (terminados.contains(b.trabalho))
                validos << b;
        return validos;
    }
    // Every laid-out page printed, in order, of the jobs that ended well.
    QList<Pagina> paginas() const
    {
        QList<Pagina> todas;
        QSet<int> terminados;
        QFile f(m_arquivo);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return todas;
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& l : linhas) {
            const QStringList c = l.split(u'\t');
            if (c[0] == u"FIM")
                terminados.insert(c[1].toInt());
            else if (c[0] == u"PAGINA" && c.size() >= 5) {
                // Restores tabs in the page text, then turns the backslash and n written by
                // documento() back into line breaks.
                QString texto = c.mid(4).join(u'\t');
                texto.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                todas << Pagina {c[1].toInt(), c[2], c[3].toInt(), texto};
            }
        }
        QList<Pagina> validas;
        for (const Pagina& p : todas)
            if (terminados.contains(p.trabalho))
                validas << p;
        return validas;
    }
    // The pages of a job that ended well (blank ones too); 0 for any other job.
    int paginasDoTrabalho(int trabalho) const
    {
        QFile f(m_arquivo);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return 0;
        // A job is on page 1 before any break, so two QUEBRA lines and a FIM give 3.
        int paginas = 1;
        bool terminou = false;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList c = l.split(u'\t');
            if (c.size() < 2 || c[1].toInt() != trabalho)
                continue;
            if (c[0] == u"QUEBRA")
                ++paginas;
            else if (c[0] == u"FIM")
                terminou = true;
        }
        return terminou ? paginas : 0;
    }
    // The pages of a job turned to landscape (a page after a turned one is landscape too).
    QList<int> paginasPaisagem(int trabalho) const
    {
        // Does not look for FIM, so turned pages of a job that failed at its end are listed too. A
        // page opened by plain novaPagina() writes no PAISAGEM line and is not in the list.
        QList<int> l;
        QFile f(m_arquivo);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return l;
        for (const QString& linha : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList c = linha.split(u'\t');
            if (c.size() >= 3 && c[0] == u"PAISAGEM" && c[1].toInt() == trabalho)
                l << c[2].toInt();
        }
        return l;
    }
    // The jobs that ended well.
    int trabalhosTerminados() const
    {
        // Derived from textos(), with each job number entered once however many texts the job
        // printed.
        QList<int> numeros;
        for (const Texto& t : textos())
            if (!numeros.contains(t.trabalho))
                numeros << t.trabalho;
        return int(numeros.size());
    }

private:
    // Turns the calls of one print job into lines. Font and page are held per job, so two jobs
    // open at once do not disturb each other.
    class Trabalho final : public core::TrabalhoImpressao {
    public:
        Trabalho(TextoImpresso& canal, int numero, QString impressora)
            : m_canal(canal), m_numero(numero), m_impressora(std::move(impressora)) {}
        // Writes nothing by itself: the font is copied into each later texto() line until another
        // replaces it.
        void defineFonte(const core::FonteImpressao& fonte) override { m_fonte = fonte; }
        void texto(int x, int y, const QString& texto) override
        {
            m_canal.escreve(QStringList {QStringLiteral("TEXTO"), QString::number(m_numero), m_impressora,
                                         QString::number(m_pagina), QString::number(x), QString::number(y),
                                         m_fonte.nome, QString::number(m_fonte.tamanho),
                                         m_fonte.negrito ? QStringLiteral("N") : QStringLiteral("-"), texto});
        }
        void novaPagina() override
        {
            // Counts first, so QUEBRA holds the number of the page being opened; the first break
            // writes 2.
            ++m_pagina;
            m_canal.escreve(QStringList {QStringLiteral("QUEBRA"), QString::number(m_numero), QString::number(m_pagina)});
        }
        void novaPaginaPaisagem() override
        {
            // Must run first: it advances m_pagina, and PAISAGEM has to name the new page. It also
            // writes the QUEBRA that makes paginasDoTrabalho() count the turned page.
            novaPagina();
            m_canal.escreve(QStringList {QStringLiteral("PAISAGEM"), QString::number(m_numero), QString::number(m_pagina)});
        }
        void documento(const QTextDocument& doc) override
        {
            QString texto = doc.toPlainText();
            // One line of the file is one record, so a line break inside the page would split it.
            texto.replace(u'\n', QStringLiteral("\\n"));
            m_canal.escreve(QStringList {QStringLiteral("PAGINA"), QString::number(m_numero), m_impressora,
                                         QString::number(m_pagina), texto});
        }
        void codigoBarras(int x, int y, int largura, int altura, const QString& dados,
                          const DesenhoCodigoBarras& desenho) override
        {
            // The counter belongs to the channel, not to the job, so barcodes of different jobs
            // get separate files: barras-1.pdf, then barras-2.pdf.
            const QString pdf = m_canal.m_pasta.filePath(QStringLiteral("barras-%1.pdf").arg(++m_canal.m_barras));
            {
                // Leaving this block destroys the painter and then the writer, so the PDF is
                // finished before its path is recorded.
                QPdfWriter escritor(pdf);
                // At 1440 dots per inch one unit is 1/1440 inch, which is one twip: x = 720 lies
                // half an inch from the left edge. Zero margins put the origin at the corner of
                // the page.
                escritor.setResolution(1440);
                escritor.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
                QPainter pintor(&escritor);
                if (desenho)
                    desenho(pintor, QRectF(x, y, largura, altura));
            }
            m_canal.escreve(QStringList {QStringLiteral("BARRAS"), QString::number(m_numero), m_impressora,
                                         QString::number(m_pagina), QString::number(x), QString::number(y),
                                         QString::number(largura), QString::number(altura), pdf, dados});
        }
        bool termina(QString& erro) override
        {
            // A forced failure writes no FIM; the lines already written stay in the file, but the
            // queries that need FIM drop them.
            if (m_numero == m_canal.falhaAoTerminar) {
                erro = QStringLiteral("sem papel");
                return false;
            }
            m_canal.escreve(QStringList {QStringLiteral("FIM"), QString::number(m_numero)});
            return true;
        }
    private:
        TextoImpresso& m_canal;
        int m_numero;
        QString m_impressora;
        int m_pagina = 1;
        core::FonteImpressao m_fonte;
    };

    void escreve(const QStringList& campos)
    {
        // Appends and closes for each record, so earlier lines survive and a query made right
        // afterwards sees this one.
        QFile f(m_arquivo);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((campos.join(u'\t') + u'\n').toUtf8());
    }

    // Must stay declared before m_arquivo, whose initial value is a path inside this folder;
    // members are initialised in declaration order.
    QTemporaryDir m_pasta;
    QString m_arquivo;
    int m_iniciados = 0;
    int m_barras = 0;
};

} // namespace testsupport

/*
 * Helpers for windows that list slips and mail their PDFs: event tests, date text for a grid,
 * folder creation and the handling of the files. PdfsDoBoleto finds a slip's files, and its list
 * of bare names feeds AnexaPdfsDoBoleto and then MovePdfsEnviados, which both look in
 * PastaPdfBoletos. The move must come last, since it takes the files out of that folder.
 */
#include "telasboletos.h"

#include "modemail.h"
#include "pdfboletos.h"

#include "core/arquivos.h"
#include "platform/caminhos.h"
#include "widgets/campos.h"
#include "widgets/grade.h"

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>

namespace finance::slips {

bool EnterNoEvento(const QEvent* ev)
{
    return ev->type() == QEvent::KeyPress && core::EhEnter(static_cast<const QKeyEvent*>(ev));
}

QString DataDaGradeBoletos(const QVariant& valor)
{
    const QDate d = valor.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void CriaPastaBoletos(const char* windows)
{
    const QString pasta = QString::fromLatin1(windows);
    if (core::PastaExiste(pasta).isEmpty())
        QDir().mkpath(platform::caminho(pasta));
}

bool DuploCliqueNaGrade(core::Grade* grade, const QObject* obj, const QEvent* ev)
{
    if (obj != grade->viewport() || ev->type() != QEvent::MouseButtonDblClick)
        return false;
    const int linha = grade->LinhaDoClique(ev);
    // A double click outside the rows keeps the current row but still counts as handled.
    if (linha >= 0)
        grade->setRow(linha);
    return true;
}

bool EnderecoEnviavel(const QString& endereco)
{
    return endereco.size() <= 254 && std::none_of(endereco.begin(), endereco.end(), [](QChar c) {
               return c.unicode() < 0x20 || c == u'\x7f';
           });
}

QStringList PdfsDoBoleto(const QString& id)
{
    const QString pasta = platform::caminho(QString::fromLatin1(PastaPdfBoletos));
    // The separator is part of the prefix so that id 12 does not also pick up "123 - ...".
    const QString prefixo = id + QStringLiteral(" - ");
    QStringList arquivos;
    for (const QString& nome : QDir(pasta).entryList(QDir::Files, QDir::Name))
        if (nome.startsWith(prefixo) && nome.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            arquivos << nome;
    return arquivos;
}

void AnexaPdfsDoBoleto(const QStringList& arquivos)
{
    const QDir pasta(platform::caminho(QString::fromLatin1(PastaPdfBoletos)));
    for (const QString& nome : arquivos)
        AdicionaAnexoEmail(pasta.filePath(nome));
}

void MovePdfsEnviados(const QStringList& arquivos, const char* enviados)
{
    const QDir pasta(platform::caminho(QString::fromLatin1(PastaPdfBoletos)));
    const QString destino = QString::fromLatin1(enviados);
    for (const QString& nome : arquivos) {
        const QString origem = QString::fromLatin1(PastaPdfBoletos) + nome;
        // The original is deleted only after a successful copy; otherwise it stays in the folder.
        // A file of the same name at the destination is replaced.
        if (core::CopiaArquivo(origem, destino + nome, core::Substituicao::Substitui))
            QFile::remove(pasta.filePath(nome));
    }
}

} // namespace finance::slips

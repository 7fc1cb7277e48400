#pragma once

#include <QByteArray>
#include <QString>
#include <QTextBrowser>

namespace finance::slips {

// The slip page of the issue windows: a page of the slip server shown as
// laid-out text (no web engine). The page and its images come through the
// HTTP client; printing goes through the positioned-text print layer on the
// current printer, without a dialog. Navigation is synchronous: when navega()
// or atualiza() returns the page is complete and paginaCompleta() was sent.
class PaginaBoleto : public QTextBrowser {
    Q_OBJECT
public:
    // The largest page (and picture) taken; a larger answer is refused.
    static constexpr qsizetype TamanhoMaximo = 2 * 1024 * 1024;

    explicit PaginaBoleto(QWidget* parent = nullptr);

    // Loads the page; false (the reason in erro(), shown in place of the
    // page) when the server could not be reached, answered an error or sent
    // more than TamanhoMaximo. paraImprimir tells the slip server the page is
    // loaded to be printed from its print queue (header "X-Fila-Impressao: 1"),
    // so that it hands out the next queued slip; other loads only show.
    bool navega(const QString& endereco, bool paraImprimir = false);
    // Loads the page last navigated to again.
    bool atualiza(bool paraImprimir = false);
    const QString& endereco() const { return m_endereco; }
    // Whether the last load gave a page; the reason it did not.
    bool carregada() const { return m_carregada; }
    const QString& erro() const { return m_erro; }
    // Whether the markup of the page shown holds the text (the inner HTML of
    // some element holds it). Always false without a page.
    bool contemTexto(const QString& texto) const;
    // Prints the page shown on the current printer; false with the reason.
    bool imprime(QString& erro);

signals:
    void paginaCompleta();

protected:
    QVariant loadResource(int type, const QUrl& nome) override;

private:
    QString m_endereco;
    QString m_html;
    QString m_erro;
    bool m_carregada = false;
};

} // namespace finance::slips

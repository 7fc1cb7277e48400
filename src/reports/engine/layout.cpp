/*
 * Builds a Layout from a JSON file: page, background, sections with their elements, groups and
 * spreadsheet columns. Carregador walks the document and fills the Layout it refers to, reading
 * each object through a Leitor that checks types and remembers which keys were asked for. The
 * first fault throws ErroRelatorio with the report, the file and the place, so no half-read layout
 * reaches the caller. Checks that cross sections run last, when the groups are known. The Layout
 * methods at the end compute the page size and find sections and elements by name.
 */
#include "layout.h"

#include "platform/caminhos.h"

#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSet>

namespace reports {

namespace {

constexpr double kTwipsPorPolegada = 1440.0;

// Reads one JSON object, refusing keys nobody asked for, so that a misspelt key in
// a layout file is a clear error rather than a silently ignored setting.
class Leitor {
public:
    // The failure callback is expected to throw. Should one return, the reader goes on with an
    // empty object and the defaults.
    Leitor(const QJsonValue& valor, QString onde, const std::function<void(const QString&)>& falha)
        : m_onde(std::move(onde)), m_falha(falha)
    {
        if (!valor.isObject())
            m_falha(QObject::tr("%1 deveria ser um objeto").arg(m_onde));
        m_obj = valor.toObject();
    }

    // Asking is what makes a key known, even when it is absent. A new setting therefore has to be
    // read through this class, or fim() refuses files that use it.
    bool tem(const QString& chave) { m_usadas.insert(chave); return m_obj.contains(chave); }
    QJsonValue valor(const QString& chave) { m_usadas.insert(chave); return m_obj.value(chave); }

    QString texto(const QString& chave, const QString& padrao = {})
    {
        // The default stands for an absent key only; a null or a number written there is a fault.
        if (!tem(chave))
            return padrao;
        const QJsonValue v = valor(chave);
        if (!v.isString())
            m_falha(QObject::tr("%1: \"%2\" deveria ser um texto").arg(m_onde, chave));
        return v.toString();
    }
    int inteiro(const QString& chave, int padrao = 0)
    {
        if (!tem(chave))
            return padrao;
        const QJsonValue v = valor(chave);
        // Range first: converting a double outside int's range is undefined.
        const double d = v.toDouble();
        // JSON numbers are doubles: 10.0 is accepted as 10, while 10.5 is refused. The negated
        // range test also refuses a NaN.
        if (!v.isDouble() || !(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            || d != std::trunc(d)) {
            m_falha(QObject::tr("%1: \"%2\" deveria ser um número inteiro").arg(m_onde, chave));
            return padrao;
        }
        return int(d);
    }
    double numero(const QString& chave, double padrao)
    {
        if (!tem(chave))
            return padrao;
        const QJsonValue v = valor(chave);
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            m_falha(QObject::tr("%1: \"%2\" deveria ser um número").arg(m_onde, chave));
            return padrao;
        }
        return v.toDouble();
    }
    bool logico(const QString& chave, bool padrao)
    {
        if (!tem(chave))
            return padrao;
        const QJsonValue v = valor(chave);
        if (!v.isBool())
            m_falha(QObject::tr("%1: \"%2\" deveria ser true ou false").arg(m_onde, chave));
        return v.toBool();
    }
    // Colour number (red + 256 green + 65536 blue) or its "&HBBGGRR" spelling.
    std::optional<int> cor(const QString& chave)
    {
        // An absent colour is no value rather than black, so the caller can tell "not set" from 0.
        if (!tem(chave))
            return std::nullopt;
        const QJsonValue v = valor(chave);
        // A number outside the range falls through: toString() gives an empty text for it, which
        // ends in the failure below.
        if (v.isDouble()) {
            const double d = v.toDouble();
            if (d >= 0 && d <= 0xFFFFFF && d == std::trunc(d))
                return int(d);
        }
        QString t = v.toString();
        // The red byte is the lowest, so "&H0000FF", "&HFF&" and the number 255 are all pure red.
        if (t.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive)) {
            t = t.mid(2);
            if (t.endsWith(u'&'))
                t.chop(1);
            bool ok = false;
            const int n = t.toInt(&ok, 16);
            // toInt() accepts a sign, hence the test for negatives.
            if (ok && n >= 0 && n <= 0xFFFFFF)
                return n;
        }
        m_falha(QObject::tr("%1: cor \"%2\" inválida (use um número ou &HBBGGRR)").arg(m_onde, v.toVariant().toString()));
        return std::nullopt;
    }
    template <class E>
    E escolha(const QString& chave, E padrao, std::initializer_list<std::pair<const char*, E>> opcoes)
    {
        if (!tem(chave))
            return padrao;
        // Names match with their exact case. A value that is not a text reads as empty and ends in
        // the failure, which lists the accepted names.
        const QString t = valor(chave).toString();
        QStringList nomes;
        for (const auto& [nome, e] : opcoes) {
            if (t == QLatin1String(nome))
                return e;
            nomes << QLatin1String(nome);
        }
        m_falha(QObject::tr("%1: \"%2\" inválido em \"%3\" (aceita: %4)").arg(m_onde, t, chave, nomes.join(u", ")));
        return padrao;
    }
    // Call it after the last key of the object has been asked for: a key not yet read counts as
    // unknown.
    void fim()
    {
        for (auto it = m_obj.begin(); it != m_obj.end(); ++it)
            if (!m_usadas.contains(it.key()))
                m_falha(QObject::tr("%1: chave desconhecida \"%2\"").arg(m_onde, it.key()));
    }
    const QString& onde() const { return m_onde; }

private:
    QJsonObject m_obj;
    QString m_onde;
    std::function<void(const QString&)> m_falha;
    QSet<QString> m_usadas;
};

// Holds the layout by reference, which is why its const methods can still fill it.
struct Carregador {
    Layout& layout;
    QDir pasta;

    // Uses the layout's name and file, so both must be set before reading starts.
    [[noreturn]] void falha(const QString& texto) const
    {
        throw ErroRelatorio(QObject::tr("Relatório %1 (arquivo %2): %3").arg(layout.nome, layout.arquivo, texto));
    }
    // The callback keeps a pointer to this loader, so a Leitor must not outlive it.
    std::function<void(const QString&)> falhador() const { return [this](const QString& t) { falha(t); }; }

    QString resolve(const QString& arquivo) const
    {
        // Drive-letter paths such as "c:\x.png" go through the platform's translation. A resource
        // path starts with its colon, so it does not match here.
        if (arquivo.size() > 1 && arquivo[1] == u':' && arquivo[0].isLetter())
            return platform::caminho(arquivo);
        // Relative names are taken from the folder of the layout file, not from the working
        // directory.
        return QFileInfo(arquivo).isAbsolute() ? arquivo : pasta.filePath(arquivo);
    }
    // Pictures are read while the layout loads, so a missing or unreadable one stops the report
    // before anything is drawn.
    QImage carregaImagem(const QString& arquivo, const QString& onde) const
    {
        const QString caminho = resolve(arquivo);
        if (!QFileInfo::exists(caminho))
            falha(QObject::tr("%1: arquivo de imagem \"%2\" não encontrado").arg(onde, caminho));
        QImage img(caminho);
        if (img.isNull())
            falha(QObject::tr("%1: arquivo de imagem \"%2\" ilegível").arg(onde, caminho));
        return img;
    }

    Fonte leFonte(const QJsonValue& v, const QString& onde) const
    {
        Fonte f;
        Leitor l(v, onde + QStringLiteral(", fonte"), falhador());
        // Keys left out of the JSON keep the name and size a new Fonte starts with.
        f.nome = l.texto(QStringLiteral("nome"), f.nome);
        f.tamanho = l.numero(QStringLiteral("tamanho"), f.tamanho);
        f.negrito = l.logico(QStringLiteral("negrito"), false);
        f.italico = l.logico(QStringLiteral("italico"), false);
        f.sublinhado = l.logico(QStringLiteral("sublinhado"), false);
        l.fim();
        // Sizes above 0 and up to 200 are accepted.
        if (f.tamanho <= 0 || f.tamanho > 200)
            falha(QObject::tr("%1: tamanho de fonte inválido").arg(onde));
        return f;
    }

    Elemento leElemento(const QJsonValue& v, const QString& secao, int indice) const
    {
        Elemento e;
        // This first reader only fetches the name, to make later messages clearer. It never calls
        // fim(), which would refuse the other keys as unknown.
        Leitor l(v, QObject::tr("seção %1, elemento %2").arg(secao).arg(indice + 1), falhador());
        e.nome = l.texto(QStringLiteral("nome"));
        const QString onde = e.nome.isEmpty() ? l.onde() : QObject::tr("seção %1, elemento %2").arg(secao, e.nome);
        // Reads the same object again, now with the name in its messages: "elemento total" instead
        // of "elemento 3".
        Leitor m(v, onde, falhador());
        // The value is already known; asking again marks the key as used for this reader's fim().
        m.texto(QStringLiteral("nome"));
        // Without this test the default of the choice below would quietly turn an element without
        // a type into a label.
        if (!m.tem(QStringLiteral("tipo")))
            falha(QObject::tr("%1: falta \"tipo\"").arg(onde));
        e.tipo = m.escolha<TipoElemento>(QStringLiteral("tipo"), TipoElemento::Rotulo, {
            {"rotulo", TipoElemento::Rotulo}, {"campo", TipoElemento::Campo}, {"contador", TipoElemento::Contador},
            {"soma", TipoElemento::Soma}, {"numeroPagina", TipoElemento::NumeroPagina}, {"linha", TipoElemento::Linha},
            {"caixa", TipoElemento::Caixa}, {"imagem", TipoElemento::Imagem},
            {"codigoBarras", TipoElemento::CodigoBarras}, {"grafico", TipoElemento::Grafico}});
        e.x = m.inteiro(QStringLiteral("x"));
        e.y = m.inteiro(QStringLiteral("y"));
        e.largura = m.inteiro(QStringLiteral("largura"));
        e.altura = m.inteiro(QStringLiteral("altura"));
        e.visivel = m.logico(QStringLiteral("visivel"), true);
        if (const auto c = m.cor(QStringLiteral("cor")))
            e.cor = *c;

        // From here on, keys are asked for only where the type uses them. A "formato" on a label,
        // for example, is left unasked and m.fim() reports it as unknown.
        const bool textual = e.tipo == TipoElemento::Rotulo || e.tipo == TipoElemento::Campo
                          || e.tipo == TipoElemento::Contador || e.tipo == TipoElemento::Soma
                          || e.tipo == TipoElemento::NumeroPagina;
        if (textual) {
            e.texto = m.texto(QStringLiteral("texto"));
            if (e.tipo != TipoElemento::Rotulo) {
                try {
                    e.formato = Formato(m.texto(QStringLiteral("formato")));
                } catch (const core::Erro& erro) {
                    // Formato's error knows the format but not the element, so it is raised again
                    // with the place in front.
                    falha(onde + QStringLiteral(": ") + erro.texto());
                }
                e.prefixo = m.texto(QStringLiteral("prefixo"));
                e.sufixo = m.texto(QStringLiteral("sufixo"));
            }
            e.alinhamento = m.escolha<Alinhamento>(QStringLiteral("alinhamento"), Alinhamento::Esquerda, {
                {"esquerda", Alinhamento::Esquerda}, {"centro", Alinhamento::Centro}, {"direita", Alinhamento::Direita}});
            if (m.tem(QStringLiteral("fonte")))
                e.fonte = leFonte(m.valor(QStringLiteral("fonte")), onde);
            e.corFundo = m.cor(QStringLiteral("corFundo"));
            e.multilinha = m.logico(QStringLiteral("multilinha"), false);
        }
        if (e.tipo == TipoElemento::Campo || e.tipo == TipoElemento::Soma || e.tipo == TipoElemento::Imagem
            || e.tipo == TipoElemento::CodigoBarras)
            e.campo = m.texto(QStringLiteral("campo"));
        // A sum without a field is refused here; a field, picture or barcode may leave "campo"
        // out.
        if (e.tipo == TipoElemento::Soma && e.campo.isEmpty())
            falha(QObject::tr("%1: a soma precisa de \"campo\"").arg(onde));
        // May stay empty here: confere() fills in the default from the section the element stands
        // in.
        if (e.tipo == TipoElemento::Soma || e.tipo == TipoElemento::Contador || e.tipo == TipoElemento::Grafico)
            e.escopo = m.texto(QStringLiteral("escopo"));
        if (e.tipo == TipoElemento::Linha || e.tipo == TipoElemento::Caixa) {
            e.espessura = m.inteiro(QStringLiteral("espessura"), e.espessura);
            e.pontilhada = m.logico(QStringLiteral("pontilhada"), false);
        }
        if (e.tipo == TipoElemento::Caixa)
            e.corPreenchimento = m.cor(QStringLiteral("preenchimento"));
        if (e.tipo == TipoElemento::Imagem) {
            e.arquivo = m.texto(QStringLiteral("arquivo"));
            e.proporcional = m.logico(QStringLiteral("proporcional"), true);
            // A picture without "arquivo" is valid and simply has no image loaded at this point.
            if (!e.arquivo.isEmpty())
                e.imagem = carregaImagem(e.arquivo, onde);
        }
        if (e.tipo == TipoElemento::CodigoBarras) {
            e.texto = m.texto(QStringLiteral("texto"));
            e.simbologia = m.escolha<Simbologia>(QStringLiteral("simbologia"), Simbologia::Code128, {
                {"code128", Simbologia::Code128}, {"interleaved2de5", Simbologia::Interleaved2de5},
                {"code39", Simbologia::Code39}, {"ean13", Simbologia::Ean13}});
            e.textoLegivel = m.logico(QStringLiteral("textoLegivel"), false);
        }
        if (e.tipo == TipoElemento::Grafico) {
            e.titulo = m.texto(QStringLiteral("titulo"));
            e.campoRotulo = m.texto(QStringLiteral("campoRotulo"));
            e.campoValor = m.texto(QStringLiteral("campoValor"));
            e.rotuloMaximo = m.inteiro(QStringLiteral("rotuloMaximo"));
            e.omiteZero = m.logico(QStringLiteral("omiteZero"), true);
            if (m.tem(QStringLiteral("fonte")))
                e.fonte = leFonte(m.valor(QStringLiteral("fonte")), onde);
            // The two fields come together or not at all; a chart with neither passes.
            if (e.campoRotulo.isEmpty() != e.campoValor.isEmpty())
                falha(QObject::tr("%1: o gráfico precisa de \"campoRotulo\" e \"campoValor\" juntos").arg(onde));
        }
        // Has to follow the last key read for any type, charts included.
        m.fim();
        // Only the size is checked: x and y may be negative.
        if (e.largura < 0 || e.altura < 0)
            falha(QObject::tr("%1: largura e altura não podem ser negativas").arg(onde));
        return e;
    }

    Secao leSecao(const QJsonValue& v, const QString& nome) const
    {
        Secao s;
        s.nome = nome;
        // Set only for sections written in the JSON. The others carry a name but stay marked as
        // absent.
        s.existe = true;
        Leitor l(v, QObject::tr("seção %1").arg(nome), falhador());
        s.altura = l.inteiro(QStringLiteral("altura"));
        s.visivel = l.logico(QStringLiteral("visivel"), true);
        s.corFundo = l.cor(QStringLiteral("corFundo"));
        s.novaPagina = l.escolha<NovaPagina>(QStringLiteral("novaPagina"), NovaPagina::Nenhuma, {
            {"nenhuma", NovaPagina::Nenhuma}, {"antes", NovaPagina::Antes}, {"depois", NovaPagina::Depois}});
        const QJsonValue elementos = l.valor(QStringLiteral("elementos"));
        // A missing list is a section without elements; a value of another type is a fault.
        if (!elementos.isUndefined() && !elementos.isArray())
            falha(QObject::tr("seção %1: \"elementos\" deveria ser uma lista").arg(nome));
        const QJsonArray lista = elementos.toArray();
        // The index runs from 0, while messages count elements from 1.
        for (int i = 0; i < lista.size(); ++i)
            s.elementos << leElemento(lista[i], nome, i);
        l.fim();
        if (s.altura < 0)
            falha(QObject::tr("seção %1: altura negativa").arg(nome));
        return s;
    }

    void lePagina(const QJsonValue& v) const
    {
        PaginaLayout& p = layout.pagina;
        Leitor l(v, QObject::tr("página"), falhador());
        p.papel = l.escolha<QPageSize::PageSizeId>(QStringLiteral("papel"), QPageSize::A4, {
            {"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"A5", QPageSize::A5}, {"Carta", QPageSize::Letter},
            {"Oficio", QPageSize::Legal}});
        // Zero, the value when the key is absent, means the named paper's own measure; see
        // tamanho().
        p.larguraPapel = l.inteiro(QStringLiteral("largura"));
        p.alturaPapel = l.inteiro(QStringLiteral("altura"));
        p.paisagem = l.escolha<bool>(QStringLiteral("orientacao"), false, {{"retrato", false}, {"paisagem", true}});
        p.larguraImpressao = l.inteiro(QStringLiteral("larguraImpressao"));
        // Either one number for the four sides or an object with a value per side: 720 gives half
        // an inch all round. In the object form, a side left out keeps its default.
        if (l.tem(QStringLiteral("margens"))) {
            const QJsonValue m = l.valor(QStringLiteral("margens"));
            if (m.isDouble()) {
                // Read a second time through inteiro(), so that a fraction is refused here as
                // elsewhere.
                const int t = l.inteiro(QStringLiteral("margens"));
                p.margens = {t, t, t, t};
            } else {
                Leitor lm(m, QObject::tr("margens"), falhador());
                p.margens.esquerda = lm.inteiro(QStringLiteral("esquerda"), p.margens.esquerda);
                p.margens.direita = lm.inteiro(QStringLiteral("direita"), p.margens.direita);
                p.margens.superior = lm.inteiro(QStringLiteral("superior"), p.margens.superior);
                p.margens.inferior = lm.inteiro(QStringLiteral("inferior"), p.margens.inferior);
                lm.fim();
            }
        }
        l.fim();
        if (p.larguraPapel < 0 || p.alturaPapel < 0 || p.larguraImpressao < 0)
            falha(QObject::tr("página: medidas negativas"));
    }

    // Scopes of sums, counters and charts; names unique; the spreadsheet's columns.
    void confere() const
    {
        QSet<QString> grupos;
        for (const Grupo& g : layout.grupos)
            grupos.insert(g.nome);
        // Names are unique over the whole layout, not per section, because procura() returns the
        // first match. Unnamed elements may repeat.
        QSet<QString> nomes;
        for (Secao* s : layout.secoes()) {
            for (Elemento& e : s->elementos) {
                if (!e.nome.isEmpty()) {
                    if (nomes.contains(e.nome))
                        falha(QObject::tr("elemento \"%1\" repetido").arg(e.nome));
                    nomes.insert(e.nome);
                }
                if (e.tipo != TipoElemento::Soma && e.tipo != TipoElemento::Contador && e.tipo != TipoElemento::Grafico)
                    continue;
                // The default scope follows the section: an element in "cliente.rodape" gets
                // "cliente", one in the page footer gets "pagina", and one in another section gets
                // "relatorio".
                if (e.escopo.isEmpty()) {
                    const int ponto = int(s->nome.indexOf(u'.'));
                    e.escopo = ponto > 0 ? s->nome.left(ponto)
                             : s->nome == u"rodapePagina" ? QStringLiteral("pagina") : QStringLiteral("relatorio");
                }
                // Filled-in defaults pass this test too; it catches a scope written by hand that
                // names no group.
                if (e.escopo != u"relatorio" && e.escopo != u"pagina" && !grupos.contains(e.escopo))
                    falha(QObject::tr("seção %1, elemento %2: escopo \"%3\" não é um grupo do relatório")
                              .arg(s->nome, e.nome, e.escopo));
            }
        }
        for (const ColunaPlanilha& c : layout.planilha) {
            // A column may have a title and no element. One that cites an element must find it in
            // the detail section; elements of other sections do not count.
            if (c.elemento.isEmpty())
                continue;
            bool achou = false;
            for (const Elemento& e : layout.detalhe.elementos)
                achou = achou || e.nome == c.elemento;
            if (!achou)
                falha(QObject::tr("planilha: a coluna \"%1\" cita o elemento \"%2\", que não está no detalhe")
                          .arg(c.titulo, c.elemento));
        }
    }

    void le(const QByteArray& json)
    {
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &erro);
        if (erro.error != QJsonParseError::NoError) {
            const int linha = int(json.left(erro.offset).count('\n')) + 1;
            falha(QObject::tr("JSON inválido na linha %1: %2").arg(linha).arg(erro.errorString()));
        }
        if (!doc.isObject())
            falha(QObject::tr("o layout deveria ser um objeto JSON"));
        Leitor l(doc.object(), QObject::tr("layout"), falhador());
        // Asked for only so that fim() accepts the key; the text is checked and dropped.
        l.texto(QStringLiteral("descricao"));
        layout.titulo = l.texto(QStringLiteral("titulo"));
        if (l.tem(QStringLiteral("pagina")))
            lePagina(l.valor(QStringLiteral("pagina")));
        if (l.tem(QStringLiteral("fundo"))) {
            Leitor f(l.valor(QStringLiteral("fundo")), QObject::tr("fundo"), falhador());
            Fundo fundo;
            fundo.arquivo = f.texto(QStringLiteral("arquivo"));
            fundo.x = f.inteiro(QStringLiteral("x"));
            fundo.y = f.inteiro(QStringLiteral("y"));
            fundo.largura = f.inteiro(QStringLiteral("largura"));
            fundo.altura = f.inteiro(QStringLiteral("altura"));
            f.fim();
            if (fundo.arquivo.isEmpty())
                falha(QObject::tr("fundo: falta \"arquivo\""));
            fundo.imagem = carregaImagem(fundo.arquivo, QObject::tr("fundo"));
            layout.fundo = fundo;
        }
        layout.semDados = l.logico(QStringLiteral("semDados"), false);
        // The current value is passed as the default, so an absent key keeps the message a new
        // Layout has.
        layout.mensagemVazio = l.texto(QStringLiteral("mensagemVazio"), layout.mensagemVazio);
        layout.tituloVazio = l.texto(QStringLiteral("tituloVazio"), layout.tituloVazio);
        const std::pair<const char*, Secao*> fixas[] = {
            {"cabecalhoRelatorio", &layout.cabecalhoRelatorio}, {"cabecalhoPagina", &layout.cabecalhoPagina},
            {"detalhe", &layout.detalhe}, {"rodapePagina", &layout.rodapePagina},
            {"rodapeRelatorio", &layout.rodapeRelatorio}};
        for (const auto& [chave, secao] : fixas) {
            const QString nome = QLatin1String(chave);
            if (l.tem(nome))
                *secao = leSecao(l.valor(nome), nome);
            else
                secao->nome = nome;
        }
        // The detail is the one section a layout cannot do without.
        if (!layout.detalhe.existe)
            falha(QObject::tr("falta a seção \"detalhe\""));
        const QJsonArray grupos = l.valor(QStringLiteral("grupos")).toArray();
        for (int i = 0; i < grupos.size(); ++i) {
            Leitor g(grupos[i], QObject::tr("grupo %1").arg(i + 1), falhador());
            Grupo grupo;
            grupo.nome = g.texto(QStringLiteral("nome"));
            // Points are refused because a group's sections are named "group.cabecalho" and
            // "group.rodape", and confere() cuts at the first point to get the group back.
            if (grupo.nome.isEmpty() || grupo.nome.contains(u'.'))
                falha(QObject::tr("grupo %1: falta \"nome\" (sem pontos)").arg(i + 1));
            for (const Grupo& outro : layout.grupos)
                if (outro.nome == grupo.nome)
                    falha(QObject::tr("grupo \"%1\" repetido").arg(grupo.nome));
            grupo.campo = g.texto(QStringLiteral("campo"));
            // Named before reading, so a header or footer missing from the JSON can still be found
            // by name.
            grupo.cabecalho.nome = grupo.nome + QStringLiteral(".cabecalho");
            grupo.rodape.nome = grupo.nome + QStringLiteral(".rodape");
            if (g.tem(QStringLiteral("cabecalho")))
                grupo.cabecalho = leSecao(g.valor(QStringLiteral("cabecalho")), grupo.cabecalho.nome);
            if (g.tem(QStringLiteral("rodape")))
                grupo.rodape = leSecao(g.valor(QStringLiteral("rodape")), grupo.rodape.nome);
            g.fim();
            // The order in the file is the nesting, outermost group first; secoes() relies on it.
            layout.grupos << grupo;
        }
        const QJsonArray planilha = l.valor(QStringLiteral("planilha")).toArray();
        for (int i = 0; i < planilha.size(); ++i) {
            Leitor c(planilha[i], QObject::tr("planilha, coluna %1").arg(i + 1), falhador());
            ColunaPlanilha coluna;
            coluna.titulo = c.texto(QStringLiteral("titulo"));
            coluna.elemento = c.texto(QStringLiteral("elemento"));
            c.fim();
            layout.planilha << coluna;
        }
        l.fim();
        // Only now are the groups complete. Sections were read before them, so a scope could not
        // be checked on the way.
        confere();
    }
};

} // namespace

// In twips after turning the page. Paper measures are given upright and landscape swaps them:
// "Carta", 8.5 by 11 inches, is 12240 wide upright and 15840 in landscape.
int PaginaLayout::larguraPagina() const
{
    const QSizeF s = tamanho().size(QPageSize::Inch) * kTwipsPorPolegada;
    return int(std::lround(paisagem ? s.height() : s.width()));
}

int PaginaLayout::alturaPagina() const
{
    const QSizeF s = tamanho().size(QPageSize::Inch) * kTwipsPorPolegada;
    return int(std::lround(paisagem ? s.width() : s.height()));
}

QPageSize PaginaLayout::tamanho() const
{
    if (larguraPapel <= 0 && alturaPapel <= 0)
        return QPageSize(papel);
    // One measure may be given alone: a width of 5760 on "Carta" gives 4 by 11 inches.
    const QSizeF padrao = QPageSize(papel).size(QPageSize::Inch);
    const QSizeF s(larguraPapel > 0 ? larguraPapel / kTwipsPorPolegada : padrao.width(),
                   alturaPapel > 0 ? alturaPapel / kTwipsPorPolegada : padrao.height());
    // With ExactMatch, a size merely close to a standard paper is kept as given instead of being
    // snapped to it.
    return QPageSize(s, QPageSize::Inch, QString(), QPageSize::ExactMatch);
}

// Sections from top to bottom, absent ones included. Groups A and B give A.cabecalho, B.cabecalho,
// detalhe, B.rodape, A.rodape between the page header and footer. The pointers lead into this
// Layout, so adding a group or destroying the layout leaves them dangling.
QList<Secao*> Layout::secoes()
{
    QList<Secao*> r {&cabecalhoRelatorio, &cabecalhoPagina};
    for (Grupo& g : grupos)
        r << &g.cabecalho;
    r << &detalhe;
    for (auto it = grupos.rbegin(); it != grupos.rend(); ++it)
        r << &it->rodape;
    r << &rodapePagina << &rodapeRelatorio;
    return r;
}

// Null when no element has the name. The pointer stays valid only while the section's element list
// is unchanged.
Elemento* Layout::procura(const QString& nome)
{
    for (Secao* s : secoes())
        for (Elemento& e : s->elementos)
            if (e.nome == nome)
                return &e;
    return nullptr;
}

// Also finds sections the JSON left out, so a result that is not null does not mean the section
// exists; look at its existe.
Secao* Layout::procuraSecao(const QString& nome)
{
    for (Secao* s : secoes())
        if (s->nome == nome)
            return s;
    return nullptr;
}

Layout Layout::carrega(const QString& arquivo)
{
    QFile f(arquivo);
    // There is no Layout yet at this point, so the message is put together here in the same form
    // as Carregador's.
    if (!f.open(QIODevice::ReadOnly))
        throw ErroRelatorio(QObject::tr("Relatório %1 (arquivo %2): arquivo de layout não encontrado ou ilegível")
                                .arg(QFileInfo(arquivo).completeBaseName(), arquivo));
    return deJson(f.readAll(), arquivo);
}

Layout Layout::deJson(const QByteArray& json, const QString& arquivo)
{
    Layout layout;
    // File and name are set before reading because the error messages quote them. The file need
    // not exist, but its folder is where relative picture names are looked up.
    layout.arquivo = arquivo;
    layout.nome = QFileInfo(arquivo).completeBaseName();
    Carregador c {layout, QFileInfo(arquivo).absoluteDir()};
    c.le(json);
    return layout;
}

QString Layout::caminho(const QString& area, const QString& nome)
{
    // A path inside the program's Qt resources: area "vendas" and name "pedido" give
    // ":/relatorios/vendas/pedido.json". Both are substituted in one pass, so a "%2" inside the
    // area is left alone.
    return QStringLiteral(":/relatorios/%1/%2.json").arg(area, nome);
}

} // namespace reports

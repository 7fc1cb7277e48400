#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace core {

// Values of the start-up configuration file, read once per start.
struct ConfiguracaoIni {
    QString ARQUIVO_CONFIG;
    QStringList CHAVES_CONFIG;     // cell 1 is CHAVES_CONFIG[0]
    int QTD_CHAVES_CONFIG = 0;

    QString INI_IP;
    QString INI_BANCO;
    QString INI_USUARIO;
    QString INI_EMPRESA;
    QString INI_ENDERECO;
    QString INI_TELEFONE;
    QString INI_CNPJ;
    int INI_NFE_CASAS_APOS_VIRGULA = 0;
    QString INI_NFE_ARREDONDA_TOTAL;
    QString INI_ENTRADARAPIDA;
    QString INI_PERGUNTA_CHAMADO_TESTE;
    QString INI_PERGUNTA_CHAMADO_ATUALIZACAO;
    QString INI_GERA_EXCEL;
};

ConfiguracaoIni& ini();
void reiniciaIni();

// The base drive or folder of the shared files (line 1 of UNIDADE.TXT).
QString& UNIDADE_CONEXAO();

// The fifteen keys, in template order.
const QStringList& chavesConfigPadrao();

void LeConfiguracaoIni(bool silencioso);
bool ConfiguracaoIniCompleta();
void AdicionaChaveConfig(const QString& chave);

// LeConfiguracaoIni opens the configuration editor FrmConfigIni (abreFrmConfigIni
// of the widgets layer, which sets itself here) when the file is missing or
// incomplete; without it nothing opens.
using AbreEditorConfigIni = void (*)(QWidget* parent);
void defineAbreFrmConfigIni(AbreEditorConfigIni abre);

// Value of one key as the reader finds it: the rest of the first line holding the key.
QString LeChaveConfig(const QString& arquivo, const QString& chave);

} // namespace core

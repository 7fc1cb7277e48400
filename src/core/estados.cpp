/*
 * Supplies the state letters from a fixed list and a state's city names from the database. The
 * cities are read only once ESTADOS is found to hold the state, so an empty optional means an
 * unknown state and an empty list a known one without matching cities.
 */
#include "estados.h"

#include "conexao.h"
#include "registros.h"


namespace core {

const QStringList& SiglasEstados()
{
    static const QStringList siglas = QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS "
                                                     "RO RR SC SP SE TO")
                                          .split(QLatin1Char(' '));
    return siglas;
}

std::optional<QStringList> CidadesDoEstado(const QString& uf)
{
    Conexao& cx = CONEXAO_GERAL();
    if (uf.isEmpty() || cx.consulta(QStringLiteral("SELECT EST_SIGL FROM ESTADOS WHERE EST_SIGL = ?"), {uf}).eof())
        return std::nullopt;
    Registros r = cx.consulta(
        QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_EST = ? AND CID_COD IS NOT NULL AND CID_COD <> ''"),
        {uf});
    QStringList cidades;
    for (; !r.eof(); r.proximo())
        cidades << r.texto(0);
    return cidades;
}

} // namespace core

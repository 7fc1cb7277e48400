#pragma once

#include <QString>

// The one-time copy of the authorised notes that the older invoice path filed
// under its own root into the issuer's NF-e folder tree.
namespace nfe::transmission {

// Copies, when CONF_NFE_ORGANIZA_DIRETORIOS is not 'S', every file of each
// period folder of <PathPrincipal>\nfe\arquivos\procNFe whose characters 7 to
// 20 are the issuer's CNPJ digits into <root>nfe-acbr\NFe\<CNPJ>\assinados\<period>;
// nothing is moved or deleted. A target that already holds the same bytes is
// left alone. Then the setting becomes 'S'. Without the older folder nothing
// happens and the setting stays as it was.
void OrganizaArquivosNFe(const QString& cnpj);

} // namespace nfe::transmission

/*
 * Builds the archive's settings page by passing TSettingsCardFrame seventeen pairs, each a field
 * name and its Russian caption, from the archive's name and code through its address and contacts
 * to a note; the page adds only its object name.
 */
#include "app/arhiveframeu.h"

namespace kelpo {

TArhiveFrame::TArhiveFrame(QWidget* owner)
    : TSettingsCardFrame(owner, {{QStringLiteral("NAME"), QStringLiteral("Название архива")},
                                 {QStringLiteral("SHORTNAME"), QStringLiteral("Сокр. название архива")},
                                 {QStringLiteral("CODENAME"), QStringLiteral("Сокращение для шифра")},
                                 {QStringLiteral("ID"), QStringLiteral("Код архива")},
                                 {QStringLiteral("COUNTRY"), QStringLiteral("Страна")},
                                 {QStringLiteral("OBLAST"), QStringLiteral("Область / Республика / Край")},
                                 {QStringLiteral("IND"), QStringLiteral("Индекс")},
                                 {QStringLiteral("CITY"), QStringLiteral("Населённый пункт")},
                                 {QStringLiteral("ADRES"), QStringLiteral("Улица")},
                                 {QStringLiteral("HOUSE"), QStringLiteral("Дом №")},
                                 {QStringLiteral("CONTACT"), QStringLiteral("Контактное лицо")},
                                 {QStringLiteral("DOLGNOST"), QStringLiteral("Должность")},
                                 {QStringLiteral("PHONE"), QStringLiteral("Телефон")},
                                 {QStringLiteral("FAX"), QStringLiteral("Факс")},
                                 {QStringLiteral("SITE"), QStringLiteral("Сайт")},
                                 {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
                                 {QStringLiteral("PRIM"), QStringLiteral("Примечание")}}) {
  // A fixed object name lets Qt's findChild and style sheets reach this page.
  setObjectName(QStringLiteral("ArhiveFrame"));
}

}  // namespace kelpo

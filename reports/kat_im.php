<?php
// "Список изображений" of the catalogue cards: the pages of every card in the card list's
// order, each card's in page order.
require __DIR__ . '/report_page.inc';

page_list_report('Список изображений', ['Шифр'], 'k.CODE', fn(array $page) => [h($page['CODE'])],
    'KATALOG k join IMAGES i on i.GUID_REC = k.GUID where k.KTYPE = 0', 'i',
    CARD_ORDER . ', i.NOM, i.GUID');

<?php
// "Список с неполными шифрами": the cards that lack a fond, an inventory or a file number (the
// card list's "С неполным шифром" filter), in the card list's order.
require __DIR__ . '/report_page.inc';

$report = Report::open('Список с неполными шифрами');
$cards = $report->rows("select {$report->first()}k.FNOM, k.FLITER, k.USERIM, k.ONOM, k.OLITER, k.DNOM, k.DLITER, "
    . 'k.LNOM, k.LISTS, k.KCODE, k.NAME, k.DATE1, k.DATE2 from KATALOG k where k.KTYPE = 0 and '
    . INCOMPLETE_CIPHER . ' order by ' . CARD_ORDER);
$report->begin(false);
$report->tableStart(['Фонд', 'Опись', 'Дело', 'Листы', 'Архивный шифр', 'Содержание', 'Крайние даты']);
$none = fn(string $text) => $text === '' ? '—' : h($text);
foreach ($cards as $card) {
    $report->row([(int)$card['FNOM'] === 0 ? '—' : h(fond_text($card['FNOM'], $card['FLITER'], $card['USERIM'])),
                  $none(number_text($card['ONOM'], $card['OLITER'])),
                  $none(number_text($card['DNOM'], $card['DLITER'])),
                  $none(number_text($card['LNOM'], $card['LISTS'])),
                  text($card['KCODE']), text($card['NAME']), h(dates_text($card['DATE1'], $card['DATE2']))]);
}
$report->tableEnd($report->rowCount());
if ($report->preview) {
    $report->previewLine((int)$report->value('select count(*) from KATALOG k where k.KTYPE = 0 and ' . INCOMPLETE_CIPHER));
} else {
    $all = (int)$report->value('select count(*) from KATALOG where KTYPE = 0');
    $report->total("Карточек с неполным шифром: {$report->rowCount()} из {$all}");
}
$report->end();

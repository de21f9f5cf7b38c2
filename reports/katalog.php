<?php
// "Список каталожных карточек": the catalogue cards of the job file in the card list's order.
require __DIR__ . '/report_page.inc';

card_report('Список каталожных карточек', false);

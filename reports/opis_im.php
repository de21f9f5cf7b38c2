<?php
// "Список изображений" of the archival files: the pages of every file in file-number order,
// each file's own first, then those of its documents in sheet order.
require __DIR__ . '/report_page.inc';

// Own pages and documents' pages of every file, with the keys that order them.
const FILE_PAGES = '(select f.DNOM, f.DLITER, f.GUID as FILE_GUID, f.FULLNOMER as DELO, 0 as OWN, '
    . 'cast(null as integer) as LNOM, cast(null as varchar(100)) as LISTS, '
    . 'cast(null as char(16) character set octets) as DOC_GUID, cast(null as varchar(150)) as DOC, '
    . 'i.GUID, i.NOM, i.ID_TYPE, i.FILESIZE, i.WIDTH, i.HEIGHT, i.ANNO '
    . 'from KATALOG f join IMAGES i on i.GUID_REC = f.GUID where f.KTYPE < 0 '
    . 'union all '
    . 'select f.DNOM, f.DLITER, f.GUID, f.FULLNOMER, 1, d.LNOM, d.LISTS, d.GUID, d.FULLNOMER, '
    . 'i.GUID, i.NOM, i.ID_TYPE, i.FILESIZE, i.WIDTH, i.HEIGHT, i.ANNO '
    . 'from KATALOG f join KATALOG d on d.GUID_PARENT = f.GUID and d.KTYPE > 0 '
    . 'join IMAGES i on i.GUID_REC = d.GUID where f.KTYPE < 0) p';

page_list_report('Список изображений', ['№ дела', 'Документ'], 'p.DELO, p.DOC',
    fn(array $page) => [h($page['DELO']), h($page['DOC'])], FILE_PAGES, 'p',
    'p.DNOM, p.DLITER, p.FILE_GUID, p.OWN, p.LNOM, p.LISTS, p.DOC_GUID, p.NOM, p.GUID');

-- The demo application's developer tools: the demo role may open the schema
-- designer (Ctrl+Shift+F11), and the program's own window class
-- TKvPrivilegesMainForm is offered by the designer's menu tab. Applied after
-- 030_demo_role.sql; applying it again changes nothing.

SET client_min_messages = warning;

INSERT INTO _kavrin.kavrin_uprawnienia (uprawnienie, opis, typ)
VALUES ('narzprog_schemat.show', 'Projektant schematu (Ctrl+Shift+F11)', NULL)
ON CONFLICT (uprawnienie) DO NOTHING;

INSERT INTO _kavrin.kavrin_role_uprawnienia (rola_id, uprawnienie_id)
SELECT r.rola_id, u.uprawnienie_id
  FROM _kavrin.kavrin_role_uzytkownikow r
  JOIN _kavrin.kavrin_uprawnienia u ON u.uprawnienie = 'narzprog_schemat.show'
 WHERE r.nazwa = 'DEMO_APLIKACJA'
ON CONFLICT DO NOTHING;

INSERT INTO _kavrin.kavrin_definicje_klas_wlasnych_okien (klasa, opis)
VALUES ('TKvPrivilegesMainForm', 'Uprawnienia')
ON CONFLICT (klasa) DO NOTHING;

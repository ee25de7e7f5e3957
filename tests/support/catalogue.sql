-- The part of the suite's catalogue this program reads: registered terminals
-- and sending profiles. Unquoted names, so the program's own spelling finds them.
CREATE TABLE icierre (
    cierreCod   VARCHAR(2) PRIMARY KEY,
    Nomtpv      VARCHAR(40),
    telecomanda BOOLEAN
);
INSERT INTO icierre VALUES
    ('1', 'Barra', false),
    ('2', 'Terraza', true),
    ('3', 'Comedor', true),
    ('5', 'Caja central', false),
    ('6', NULL, NULL),
    -- Registered by the suite, but pconfTpv holds one character only.
    ('05', 'Caja dos cifras', true);

CREATE TABLE PerfilEnvio (
    idperfil    INTEGER PRIMARY KEY,
    Descripcion VARCHAR(40)
);
INSERT INTO PerfilEnvio VALUES
    (1, 'Cocina'),
    (2, 'Barra y cocina'),
    (12, 'Pastelería'),
    (5, 'Sala'),
    (123, 'Banquetes'),
    (1234, 'Eventos'),
    (7, NULL),
    (200, '2ª planta');

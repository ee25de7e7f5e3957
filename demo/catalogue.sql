-- The demo site's catalogue: the registered tills and the sending profiles.
CREATE TABLE icierre (
    cierreCod   VARCHAR(2) PRIMARY KEY,
    Nomtpv      VARCHAR(40),
    telecomanda BOOLEAN
);
INSERT INTO icierre VALUES
    ('1', 'Barra principal', false),
    ('2', 'Terraza', true),
    ('3', 'Comedor', true),
    ('4', 'Cafetería', false);

CREATE TABLE PerfilEnvio (
    idperfil    INTEGER PRIMARY KEY,
    Descripcion VARCHAR(40)
);
INSERT INTO PerfilEnvio VALUES
    (1, 'Cocina caliente'),
    (2, 'Cocina fría'),
    (3, 'Barra'),
    (10, 'Postres y cafés');

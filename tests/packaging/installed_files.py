"""What an installation of the editor holds, under its prefix: shared by the install and package tests."""

APP_ID = "org.quorvelle.Quorvelle"
TYPE = "application/x-quorvelle-sealed-text"
ICON = TYPE.replace("/", "-")
FILES = sorted(
    ["bin/quorvelle",
     "share/applications/%s.desktop" % APP_ID,
     "share/metainfo/%s.metainfo.xml" % APP_ID,
     "share/mime/packages/quorvelle.xml",
     "share/man/man1/quorvelle.1.gz",
     "share/man/ja/man1/quorvelle.1.gz",
     "share/doc/quorvelle/copyright",
     "share/doc/quorvelle/changelog.gz",
     "share/icons/hicolor/scalable/apps/quorvelle.svg",
     "share/icons/hicolor/scalable/mimetypes/%s.svg" % ICON]
    + ["share/icons/hicolor/%dx%d/apps/quorvelle.png" % (s, s) for s in (16, 32, 48, 256)]
    + ["share/icons/hicolor/%dx%d/mimetypes/%s.png" % (s, s, ICON) for s in (16, 32, 48, 256)])


def appstream_problems(report):
    """The warnings and errors in what appstreamcli or lintian reported, but for a missing homepage: the project has
    no web address, and appstream 1.0 fails a metainfo for that alone (lintian then says the validation failed)."""
    allowed = ("url-homepage-missing", "appstream-metadata-validation-failed")
    return [line for line in report.splitlines()
            if line[:2] in ("E:", "W:") and not any(" %s" % tag in line for tag in allowed)]

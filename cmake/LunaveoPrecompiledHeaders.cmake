# Precompiled headers: the Qt and QCoro headers that most sources include,
# parsed once per build instead of once per source.
#
# LunaveoPrecompiledHeaders (platform/CMakeLists.txt) compiles them, and the
# platform layer, the toolkit, the app and the host reuse that one compiled
# header (REUSE_FROM). GCC takes a compiled header only when its user is
# compiled with the same flags and the same definitions of the macros the
# header was compiled with; so that target links only what every one of its
# users links, and defines nothing of its own. The test support library compiles a
# second header that adds Qt Test, and the tests, whose flags match its own,
# reuse it. Only Qt Core, Network and QCoro headers go in: every layer may use
# them, and the few sources that use Qt Quick or Qt Qml include those
# themselves.
set(LUNAVEO_PRECOMPILED_HEADERS
  <QByteArray> <QDateTime> <QHash> <QList> <QMap> <QObject> <QPointer>
  <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl>
  <QVariant> <QVariantMap>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
  <QCoro/QCoroTask>)

set(LUNAVEO_TEST_PRECOMPILED_HEADERS
  ${LUNAVEO_PRECOMPILED_HEADERS}
  <QSignalSpy> <QTemporaryDir> <QTest>)


# GLib's headers (and GStreamer's, which include them) must come before Qt's (they use names that Qt defines as
# macros), which a precompiled header included ahead of everything cannot
# allow: sources that include them are compiled without it.
function(lunaveo_skip_precompiled_headers_for_glib)
  foreach(source ${ARGN})
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} glib REGEX "^[ \t]*#[ \t]*include[ \t]*<(gio|glib|gst)")
      if(glib)
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()

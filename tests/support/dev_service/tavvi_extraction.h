#pragma once

class DevServiceFixtures;
class FakeService;

// The material import's text extraction, answered by file name after two seconds, so that an
// upload can be cancelled by hand: "cast-and-script.md" gives a script and a characters
// section (split at its "---" line), "outline.docx" a kind outside the five categories,
// "unreadable.pdf" no readable text, a name starting with "scene" a scene text; other text
// files give their own text as a script, other documents the fixture folder's extract.
void addTavviTextExtraction(FakeService &service, const DevServiceFixtures &fixtures);

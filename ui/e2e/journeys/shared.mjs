// The journeys shared with the real window (../shared/journeys.mjs), run here in Chromium.
import { playwrightDrive } from '../drive.mjs';
import { journey } from '../harness.mjs';
import { sharedJourneys } from '../shared/journeys.mjs';

for (const [name, run] of sharedJourneys) {
  journey(name, ({ page, backend }) => run({ drive: playwrightDrive(page), api: backend.api }));
}

/** The export dialog: one combined file or a dated snapshot of the chosen chapters. */
export { ExportDialog } from './ExportDialog';
export { AuthorFields, type AuthorDetails } from './AuthorFields';

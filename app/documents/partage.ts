// CSV exchange and WhatsApp recaps: what the module screen calls.
export * from './csvExport';
export * from './csvImport';
export * from './whatsapp';
